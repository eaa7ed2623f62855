/*
 * Checks KVStore's top-level keys and its file handling. It covers what each typed getter returns
 * for each kind of JSON value, how strings and doubles are written, how an unparsable file starts
 * empty and is copied aside, how saves clean up temporary files, and what a failed save leaves
 * behind. The fixture routes DLog lines into logged_ so that Logged can look for messages, and it
 * gives each test Settings.txt in its own temporary folder. A store built with true saves after
 * every setter; one built with false saves only on Save.
 */
#include "foundation/DLog.h"
#include "foundation/Exception.h"
#include "foundation/KVStore.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <csignal>
#include <limits>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kBom = "\xEF\xBB\xBF";

class KVStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The listener captures this, so TearDown must remove it before the fixture is destroyed.
        DLog::Instance().SetListener([this](const std::string& line) { logged_.push_back(line); });
    }
    void TearDown() override { DLog::Instance().SetListener(nullptr); }

    std::string Bytes() const { return ReadFileBytes(path_); }
    void Write(const std::string& content) const { WriteFileBytes(path_, content); }
    bool Logged(const std::string& text) const
    {
        for (const std::string& l : logged_)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

    TestTempDir dir_;
    const std::string path_ = dir_.File("Settings.txt");
    std::vector<std::string> logged_;
};

// Returns the text of the Exception thrown by a read, or "no error", so the message can be
// compared as a string.
std::string ConversionError(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST_F(KVStoreTest, FirstWriteCreatesTheExactFile)
{
    KVStore store(path_, true);
    EXPECT_EQ(store.GetInt("cxn.timeoutms", 7), 7);
    EXPECT_EQ(store.GetString("cxn.ip", "d"), "d");
    EXPECT_FALSE(std::filesystem::exists(path_)) << "reading never writes";
    store.SetInt("cxn.timeoutms", 200);
    // The output is compact, behind a UTF-8 mark, with no spaces and no trailing newline.
    EXPECT_EQ(Bytes(), kBom + "{\"cxn.timeoutms\":200}");
    EXPECT_EQ(KVStore(path_, true).GetInt("cxn.timeoutms", 0), 200);
    // No temporary file from the save is left in the folder.
    EXPECT_TRUE(TempFilesUnder(dir_.Path()).empty());
}

TEST_F(KVStoreTest, SetterMovesTheKeyLastAndRepeatedKeysStay)
{
    Write("{\"a\":1,\"b\":2}");
    // Setting an existing key moves it to the end.
    KVStore(path_, true).SetInt("a", 3);
    EXPECT_EQ(Bytes(), kBom + "{\"b\":2,\"a\":3}");

    Write("{\"x\":1,\"y\":true,\"x\":2}");
    KVStore store(path_, false);
    // With a repeated key, the getter sees the first occurrence.
    EXPECT_EQ(store.GetInt("x", 0), 1);
    // SetInt drops only the first x and appends the new value, so the later x, holding 2, is now
    // the one read.
    store.SetInt("x", 5);
    EXPECT_EQ(store.GetInt("x", 0), 2);
    // An empty key is not stored.
    store.SetString("", "x");
    store.SetBool("t", true);
    store.SetBool("f", false);
    EXPECT_EQ(Bytes(), "{\"x\":1,\"y\":true,\"x\":2}") << "no autosave, no write";
    store.Save();
    // Bools are written as 1 and 0.
    EXPECT_EQ(Bytes(), kBom + "{\"y\":true,\"x\":2,\"x\":5,\"t\":1,\"f\":0}");

    // RemoveKey likewise drops only the first x, which leaves the appended 5; a missing key is
    // ignored.
    store.RemoveKey("x");
    store.RemoveKey("missing");
    EXPECT_EQ(store.GetInt("x", 0), 5);
}

TEST_F(KVStoreTest, StringsAreWrittenAsPureAsciiWithEscapes)
{
    KVStore store(path_, false);
    store.SetString("name", "Gr\xC3\xBC\xC3\x9F" "e/ok");
    store.SetString("ctl", std::string("\b\t\n\f\r\"\\\x01\x1F\x7F", 10));
    store.SetString("k\xE2\x82\xAC", "\xF0\x9F\x94\xAD");
    store.Save();
    EXPECT_EQ(Bytes(), kBom + "{\"name\":\"Gr\\u00FC\\u00DFe\\/ok\","
                              "\"ctl\":\"\\b\\t\\n\\f\\r\\\"\\\\\\u0001\\u001F\x7F\","
                              "\"k\\u20AC\":\"\\uD83D\\uDD2D\"}");

    // Reading back gives the original UTF-8 bytes.
    KVStore again(path_, false);
    EXPECT_EQ(again.GetString("name", ""), "Gr\xC3\xBC\xC3\x9F" "e/ok");
    EXPECT_EQ(again.GetString("ctl", ""), std::string("\b\t\n\f\r\"\\\x01\x1F\x7F", 10));
    EXPECT_EQ(again.GetString("k\xE2\x82\xAC", ""), "\xF0\x9F\x94\xAD");

    // Raw non-ASCII and lower-case escapes read the same and are written canonically.
    // A lone surrogate survives unchanged.
    Write(kBom + "{\"s\":\"\xC3\xBC\\u00fc\\/\",\"lone\":\"\\ud800\"}");
    KVStore raw(path_, true);
    EXPECT_EQ(raw.GetString("s", ""), "\xC3\xBC\xC3\xBC/");
    raw.Save();
    EXPECT_EQ(Bytes(), kBom + "{\"s\":\"\\u00FC\\u00FC\\/\",\"lone\":\"\\uD800\"}");
}

TEST_F(KVStoreTest, DoublesAreWrittenWithAtMostFifteenDigits)
{
    // The cases show up to 15 significant digits without trailing zeros, plain notation from 1E-4
    // to just below 1E15 and E notation outside that range. -0 is written as 0, and rounding can
    // carry into the exponent, as with 999999999999999.9 giving 1E15.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2.0, "2"},
        {0.1, "0.1"},
        {-0.00012, "-0.00012"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-2.5e300, "-2.5E300"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1E15"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {12345.678, "12345.678"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.7853981633974483, "0.785398163397448"},
    };
    for (const auto& c : cases) {
        KVStore store(path_, true);
        store.SetDouble("d", c.value);
        EXPECT_EQ(Bytes(), kBom + "{\"d\":" + c.text + "}") << c.value;
        // Reading back must equal the parsed text exactly, so nothing beyond the written digits
        // survives.
        EXPECT_EQ(KVStore(path_, false).GetDouble("d", 99), std::stod(c.text)) << c.text;
    }
}

TEST_F(KVStoreTest, TypedReadsFallBackOrRaiseTheConversionError)
{
    Write("{\"s\":\"7\",\"f\":1.5,\"big\":123456789012,\"bigx\":12345678901E5,\"e\":1e2,"
          "\"over\":2147483648,\"neg\":-2147483648,\"t\":true,\"n\":null,\"arr\":[1],\"obj\":{},"
          "\"two\":2,\"m1\":-1,\"zero\":0,\"huge\":1e400}");
    const KVStore store(path_, false);

    // A string is neither an integer nor a double, so those reads give the default while GetString
    // returns the text.
    EXPECT_EQ(store.GetInt("s", 3), 3);
    EXPECT_EQ(store.GetString("s", ""), "7");
    EXPECT_EQ(store.GetDouble("s", 4.5), 4.5);
    EXPECT_EQ(store.GetDouble("f", 0), 1.5);
    EXPECT_EQ(store.GetString("f", ""), "1.5");
    EXPECT_EQ(store.GetString("big", ""), "123456789012");
    // GetString of a number gives its text, with 1e2 coming back as 100.
    EXPECT_EQ(store.GetString("e", ""), "100");
    EXPECT_EQ(store.GetInt("neg", 0), INT32_MIN);
    EXPECT_EQ(store.GetDouble("huge", 2), 2) << "beyond a double: the default";
    EXPECT_EQ(store.GetString("huge", "d"), "d");
    // Booleans, null, arrays, objects and missing keys give the default to every getter, so JSON
    // true does not read as true through GetBool.
    for (const char* key : {"t", "n", "arr", "obj", "missing"}) {
        EXPECT_EQ(store.GetInt(key, 9), 9) << key;
        EXPECT_EQ(store.GetString(key, "d"), "d") << key;
        EXPECT_FALSE(store.GetBool(key, false)) << key;
        EXPECT_TRUE(store.GetBool(key, true)) << key;
    }
    // GetBool reads an integer and is true for any nonzero value.
    EXPECT_TRUE(store.GetBool("two", false));
    EXPECT_TRUE(store.GetBool("m1", false));
    EXPECT_FALSE(store.GetBool("zero", true));

    // A number that fails conversion throws instead of falling back. GetBool goes through the
    // integer conversion and so gives the same message.
    EXPECT_EQ(ConversionError([&] { store.GetInt("f", 0); }), "'1.5' is not a valid integer value");
    EXPECT_EQ(ConversionError([&] { store.GetBool("f", false); }), "'1.5' is not a valid integer value");
    EXPECT_EQ(ConversionError([&] { store.GetInt("e", 0); }), "'1e2' is not a valid integer value");
    // 2147483648 is one past INT32_MAX, while -2147483648 still reads.
    EXPECT_EQ(ConversionError([&] { store.GetInt("over", 0); }), "'2147483648' is not a valid integer value");
    EXPECT_EQ(ConversionError([&] { store.GetString("bigx", ""); }), "'12345678901E5' is not a valid integer value");

    EXPECT_TRUE(store.Has("n"));
    EXPECT_FALSE(store.Has("missing"));
    // IsString is true for a number too, IsInt is false for a string, IsDouble is true for an
    // integer beyond int32, and IsBool is false even for JSON true.
    EXPECT_TRUE(store.IsString("s"));
    EXPECT_TRUE(store.IsString("f"));
    EXPECT_FALSE(store.IsInt("s"));
    EXPECT_TRUE(store.IsDouble("big"));
    EXPECT_FALSE(store.IsBool("t"));
}

TEST_F(KVStoreTest, WhatCannotBeReadStartsEmptyAndIsKeptAsideBeforeTheFirstSave)
{
    const struct {
        const char* what;
        std::string content;
        bool keptAside;
    } cases[] = {
        {"empty file", "", false},
        {"mark only", kBom, false},
        {"array", "[1,2]", true},
        {"number", "5", true},
        {"broken JSON", "{\"a\":1", true},
        {"trailing text", "{\"a\":1} x", true},
        {"bad escape", "{\"a\":\"\\x\"}", true},
        {"leading zero", "{\"a\":01}", true},
        {"not UTF-8", "{\"a\":\"\xFF\"}", true},
        {"UTF-16", std::string("\xFF\xFE{\0}\0", 6), true},
        {"deep nesting", std::string(100000, '['), true},
    };
    for (const auto& c : cases) {
        // The copy from the previous case is removed, so each case checks only its own.
        std::filesystem::remove(path_ + ".bad");
        Write(c.content);
        KVStore store(path_, true);
        EXPECT_FALSE(store.Has("a")) << c.what;
        store.SetInt("b", 1);
        // The store starts empty. Unless the file was empty or held only the mark, its bytes are
        // copied to Settings.txt.bad before the first save overwrites the file.
        EXPECT_EQ(Bytes(), kBom + "{\"b\":1}") << c.what;
        EXPECT_EQ(std::filesystem::exists(path_ + ".bad"), c.keptAside) << c.what;
        if (c.keptAside) {
            EXPECT_EQ(ReadFileBytes(path_ + ".bad"), c.content) << c.what;
        }
    }
    // The log names the path of the copy.
    EXPECT_TRUE(Logged("kept as " + path_ + ".bad"));

    // A readable file with a mark, line breaks and indentation is read and written compact.
    Write(kBom + "{\r\n  \"a\" : [ 1 , {\"b\" :\t\"c\"} ],\n  \"d\": -0.5e-3\n}\n");
    KVStore pretty(path_, false);
    EXPECT_EQ(pretty.GetDouble("d", 0), -0.0005);
    pretty.Save();
    // Whitespace is dropped, but the number keeps its written form -0.5e-3, because it was never
    // set.
    EXPECT_EQ(Bytes(), kBom + "{\"a\":[1,{\"b\":\"c\"}],\"d\":-0.5e-3}");
}

// What earlier runs, other programs or the user may have left beside the settings file. Each
// case starts from an unreadable settings file and must end with the new settings saved, the
// unreadable bytes kept beside the real file, the leftover as it was, the file's permissions
// kept and no temporary file left. A read-only file stays read-only even for root (the store
// looks at the write bits), so those cases show the same as root. An unwritable ".tmp" file
// never stopped root, only other users; as root that case shows that it is left untouched,
// and the ".tmp" folder case shows the block itself.
TEST_F(KVStoreTest, LeftoversBesideTheFileNeverBlockASave)
{
    namespace fs = std::filesystem;
    const std::string unreadable = "{\"a\":1";
    const std::string older = "older unreadable bytes";
    // Leaves the file readable by all and writable by none.
    auto readOnly = [](const fs::path& p, const std::string& bytes) {
        WriteFileBytes(p.string(), bytes);
        fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    };
    const struct {
        const char* what;
        std::function<void(const fs::path&)> shape;
        const char* settingsAt; // where the settings really are
        const char* copyAt;     // where the unreadable bytes must end up
        const char* leftover;   // a file left before that must keep the older bytes
    } cases[] = {
        {"nothing left", [](const fs::path&) {}, "Settings.txt", "Settings.txt.bad", nullptr},
        {"read-only .bad", [&](const fs::path& d) { readOnly(d / "Settings.txt.bad", older); }, "Settings.txt",
         "Settings.txt.bad.1", "Settings.txt.bad"},
        {".bad folder", [](const fs::path& d) { fs::create_directory(d / "Settings.txt.bad"); }, "Settings.txt",
         "Settings.txt.bad.1", nullptr},
        {".bad folder and a read-only .bad.1",
         [&](const fs::path& d) {
             fs::create_directory(d / "Settings.txt.bad");
             readOnly(d / "Settings.txt.bad.1", older);
         },
         "Settings.txt", "Settings.txt.bad.2", "Settings.txt.bad.1"},
        {"read-only .bad already holding these bytes",
         [&](const fs::path& d) { readOnly(d / "Settings.txt.bad", unreadable); }, "Settings.txt", "Settings.txt.bad",
         nullptr},
        {".tmp folder", [](const fs::path& d) { fs::create_directory(d / "Settings.txt.tmp"); }, "Settings.txt",
         "Settings.txt.bad", nullptr},
        {".tmp file without write permission", [&](const fs::path& d) { readOnly(d / "Settings.txt.tmp", older); },
         "Settings.txt", "Settings.txt.bad", "Settings.txt.tmp"},
        {"symbolic link to a file in another folder",
         [](const fs::path& d) {
             fs::create_directory(d / "elsewhere");
             fs::create_symlink("elsewhere/kept.json", d / "Settings.txt");
         },
         "elsewhere/kept.json", "elsewhere/kept.json.bad", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logged_.clear();
        TestTempDir dir;
        const fs::path d = dir.Path();
        c.shape(d);
        // The unreadable bytes go where the settings really are, which in the last case is through
        // the link.
        WriteFileBytes((d / c.settingsAt).string(), unreadable);
        // The save must carry these permissions over to the new file.
        fs::permissions(d / c.settingsAt, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        const std::string settings = (d / "Settings.txt").string();

        KVStore store(settings, true);
        EXPECT_FALSE(store.Has("a"));
        store.SetInt("b", 1);

        EXPECT_EQ(ReadFileBytes((d / c.settingsAt).string()), kBom + "{\"b\":1}");
        EXPECT_EQ(KVStore(settings, false).GetInt("b", 0), 1);
        EXPECT_EQ(ReadFileBytes((d / c.copyAt).string()), unreadable);
        if (c.leftover) {
            EXPECT_EQ(ReadFileBytes((d / c.leftover).string()), older);
        }
        int copies = 0;
        // Exactly one file anywhere under the folder may hold the unreadable bytes; where a .bad
        // file already holds them, it serves as the copy.
        for (const auto& e : fs::recursive_directory_iterator(d))
            copies += e.is_regular_file() && ReadFileBytes(e.path().string()) == unreadable;
        EXPECT_EQ(copies, 1) << "one copy only";
        EXPECT_EQ(fs::status(d / c.settingsAt).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // A symbolic link stays a link, and the file it points to is the one replaced.
        EXPECT_EQ(fs::is_symlink(settings), std::string(c.settingsAt) != "Settings.txt");
        EXPECT_TRUE(TempFilesUnder(d).empty());
        // No line containing "cannot" means no save or copy was logged as failed.
        EXPECT_FALSE(Logged("cannot"));
    }
}

TEST_F(KVStoreTest, ASaveRemovesWhatKilledSavesLeftButNotWhatARunningSaveWrites)
{
    namespace fs = std::filesystem;
    KVStore(path_, true).SetInt("a", 1);
    // An hour back is old enough for the store to treat a temporary file as left by a killed save.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const struct {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {"Settings.txt.tmp.Ab3xYz", true, true},   // its writer was killed long ago
        {"Settings.txt.tmp.q9Q9q9", true, true},
        {"Settings.txt.tmp.Fresh1", false, false}, // may be a save that has just begun
        {"Settings.txt.tmp.Live42", true, false},  // locked: a save still writing (below)
        {"Settings.txt.tmp.abc", true, false},     // not the store's pattern
        {"Settings.txt.tmp.Ab3xYz7", true, false},
        {"Settings.txt.tmp.Ab-xYz", true, false},
        {"Other.txt.tmp.Ab3xYz", true, false},
        {"Settings.txt.bad", true, false},
    };
    for (const auto& c : cases) {
        WriteFileBytes(dir_.File(c.name), "a full copy of the settings");
        if (c.old)
            fs::last_write_time(dir_.File(c.name), old);
    }
    // An exclusive flock marks this file as still being written, so the store must leave it
    // although it is old.
    const int live = ::open(dir_.File("Settings.txt.tmp.Live42").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    // This save runs the cleanup. Only old, unlocked files named Settings.txt.tmp. followed by
    // exactly six letters or digits are removed.
    KVStore(path_, true).SetInt("a", 2);
    ::close(live);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(dir_.File(c.name)), !c.removed) << c.name;
    EXPECT_EQ(KVStore(path_, false).GetInt("a", 0), 2);
}

TEST_F(KVStoreTest, AFailedSaveKeepsTheOldFileAndIsLogged)
{
    KVStore(path_, true).SetInt("a", 1);
    const std::string before = Bytes();

    // A read-only file makes the save fail. The old contents stay, and the failure is logged.
    chmod(path_.c_str(), 0444);
    KVStore readOnly(path_, true);
    readOnly.SetInt("a", 2);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(KVStore(path_, true).GetInt("a", 0), 1);
    EXPECT_TRUE(Logged("KVStore: cannot save " + path_));
    chmod(path_.c_str(), 0644);

    // A write that breaks off half-way (file size limit, as with a full disk).
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, exceeding the size limit becomes a write error that the store can
    // report instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 16-byte limit cuts the temporary file short well before the 1000-character value is
    // written.
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    KVStore big(path_, true);
    big.SetString("long", std::string(1000, 'x'));
    // The limit and handler are restored at once, so later file writes in the run are not cut off.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(Bytes(), before);
    // The partial temporary file is removed, and the original file is left as it was.
    EXPECT_TRUE(TempFilesUnder(dir_.Path()).empty());
    EXPECT_TRUE(Logged("File too large"));
}

TEST_F(KVStoreTest, NonFiniteDoublesAreRefused)
{
    KVStore store(path_, true);
    store.SetDouble("d", 1.5);
    const std::string before = Bytes();
    // NaN and infinities are refused and logged, and the stored value and the file stay as they
    // were; the section setter refuses them too.
    store.SetDouble("d", std::numeric_limits<double>::quiet_NaN());
    store.SetDouble("d", -std::numeric_limits<double>::infinity());
    store.SetSectionDouble({"p", 0}, "d", std::numeric_limits<double>::infinity());
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(store.GetDouble("d", 0), 1.5);
    EXPECT_TRUE(Logged("KVStore: non-finite value for d not stored"));
}

TEST_F(KVStoreTest, AFileThatCannotBeOpenedRaises)
{
    // A folder at the settings path cannot be opened as a file, so the constructor throws.
    std::filesystem::create_directory(path_);
    EXPECT_THROW(KVStore(path_, true), Exception);
}

TEST_F(KVStoreTest, DefaultFileAndOneKeyOperations)
{
    // DefaultFileName is static, so it is saved and restored to keep other tests on their own
    // file.
    const std::string saved = KVStore::DefaultFileName;
    KVStore::DefaultFileName = path_;
    // Each Store call saves to the default file at once. Keys keep the order in which they were
    // added, and bools are written as 1.
    KVStore::StoreInt("i", 4);
    KVStore::StoreDouble("d", 0.25);
    KVStore::StoreBool("b", true);
    KVStore::StoreString("s", "t");
    EXPECT_EQ(KVStore::LoadInt("i", 0), 4);
    EXPECT_EQ(KVStore::LoadDouble("d", 0), 0.25);
    EXPECT_TRUE(KVStore::LoadBool("b", false));
    EXPECT_EQ(KVStore::LoadString("s", ""), "t");
    EXPECT_EQ(Bytes(), kBom + "{\"i\":4,\"d\":0.25,\"b\":1,\"s\":\"t\"}");
    KVStore::DefaultFileName = saved;
}
