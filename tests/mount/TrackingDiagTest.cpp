/*
 * Checks the byte layout of the diagnostics start and step records, and that records reach the
 * file azt.out only while diagToFile is set. DoubleAt and FloatAt read a little-endian double or
 * float out of a record at a byte offset, so each assertion names a field by its position. The
 * file test switches into a per-process temporary directory because the sink writes azt.out in the
 * current directory.
 */
#include "mount/TrackingDiag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <unistd.h>

namespace {

// Reads the eight bytes starting at offset; nothing checks bounds, so the record must hold at
// least offset + 8 bytes.
double DoubleAt(const ByteVector& record, size_t offset)
{
    return BytesToDoubleLE(ByteVector(record.begin() + offset, record.begin() + offset + 8));
}

float FloatAt(const ByteVector& record, size_t offset)
{
    return BytesToFloatLE(ByteVector(record.begin() + offset, record.begin() + offset + 4));
}

TEST(TrackingDiag, RecordLayout)
{
    const ByteVector start = DiagStartRecord(5.0, 0.03, 0.0, 0.0, 0.05);
    // 21 bytes: the tag 'S', then five floats at offsets 1, 5, 9, 13 and 17, one per argument in
    // order.
    ASSERT_EQ(start.size(), 21u);
    EXPECT_EQ(start[0], 'S');
    EXPECT_EQ(FloatAt(start, 1), 5.0f);
    EXPECT_EQ(FloatAt(start, 5), 0.03f);
    EXPECT_EQ(FloatAt(start, 17), 0.05f);

    double figures[12] = {};
    figures[0] = std::numbers::pi / 180;
    figures[11] = -1.0;
    const ByteVector step = DiagStepRecord(2.5, figures);
    // 105 bytes: the tag, the seconds as a double at offset 1, then twelve doubles at 9 + 8i, so
    // the last figure sits at 9 + 88 = 97.
    ASSERT_EQ(step.size(), 105u);
    EXPECT_EQ(step[0], 'A');
    EXPECT_EQ(DoubleAt(step, 1), 2.5) << "seconds are not converted";
    // The figures are written in arcseconds. pi/180 radians is one degree, which is 3600
    // arcseconds, and -1 radian gives -206264.8.
    EXPECT_DOUBLE_EQ(DoubleAt(step, 9), 3600.0);
    EXPECT_EQ(DoubleAt(step, 17), 0.0);
    EXPECT_DOUBLE_EQ(DoubleAt(step, 97), -206264.80624709636);
}

TEST(TrackingDiag, FileSink)
{
    const auto dir = std::filesystem::temp_directory_path() / ("diag-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const auto file = dir / "azt.out";

    // Flags off: records are built and dropped.
    DiagTrackingStart(5.0, 0.03, 0, 0, 0.05);
    EXPECT_FALSE(std::filesystem::exists(file));

    // The first record replaces an old file; later records are appended.
    {
        std::FILE* f = std::fopen("azt.out", "wb");
        std::fputs("old contents", f);
        std::fclose(f);
    }
    diagToFile = true;
    DiagTrackingStart(5.0, 0.03, 0, 0, 0.05);
    DiagTrackingStep(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    DiagTrackingStep(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // One start and two steps make 21 + 105 + 105 = 231 bytes. None of the twelve old bytes are
    // left.
    EXPECT_EQ(std::filesystem::file_size(file), 231u);
    DiagTrackingStart(5.0, 0.03, 0, 0, 0.05);
    EXPECT_EQ(std::filesystem::file_size(file), 252u) << "a new start truncates nothing";
    diagToFile = false;

    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

} // namespace
