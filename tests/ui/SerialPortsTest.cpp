#include "ui/SerialPorts.h"

#include "support/pages/PageHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// A tty class folder laid out as the kernel does: each entry a folder, a served device with
// a "device" folder holding a "driver" link to the driver's folder.
class FakeTtyClass {
public:
    FakeTtyClass() : root_(folder_.Path() / "sys")
    {
        fs::create_directories(root_ / "class" / "tty");
        fs::create_directories(root_ / "drivers" / "serial");
    }

    fs::path ClassFolder() const { return root_ / "class" / "tty"; }

    void Served(const std::string& name)
    {
        fs::create_directories(ClassFolder() / name / "device");
        fs::create_directory_symlink(root_ / "drivers" / "serial", ClassFolder() / name / "device" / "driver");
    }

    void WithoutDevice(const std::string& name) { fs::create_directories(ClassFolder() / name); }

    void WithoutDriver(const std::string& name) { fs::create_directories(ClassFolder() / name / "device"); }

    void BrokenDriverLink(const std::string& name)
    {
        fs::create_directories(ClassFolder() / name / "device");
        fs::create_directory_symlink(root_ / "nowhere", ClassFolder() / name / "device" / "driver");
    }

private:
    pages::TempProgramFolder folder_;
    fs::path root_;
};

TEST(SerialPorts, ListsTheServedDevicesInNaturalOrder)
{
    FakeTtyClass tty;
    tty.Served("ttyS10");
    tty.Served("ttyUSB0");
    tty.Served("ttyS2");
    tty.Served("ttyACM0");
    tty.WithoutDevice("tty1");      // a virtual terminal
    tty.WithoutDriver("ttyS3");     // a device nobody serves
    tty.BrokenDriverLink("ttyS4");  // a driver that has gone
    std::vector<std::string> names{"old"};
    ASSERT_TRUE(ui::SerialPorts(tty.ClassFolder()).List(names));
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0", "ttyS2", "ttyS10", "ttyUSB0"}));
}

TEST(SerialPorts, AnEmptyClassGivesAnEmptyListAndAMissingOneLeavesTheListAlone)
{
    FakeTtyClass tty;
    std::vector<std::string> names{"ttyS0"};
    ASSERT_TRUE(ui::SerialPorts(tty.ClassFolder()).List(names));
    EXPECT_TRUE(names.empty());

    names = {"ttyS0"};
    EXPECT_FALSE(ui::SerialPorts(tty.ClassFolder() / "missing").List(names));
    EXPECT_EQ(names, (std::vector<std::string>{"ttyS0"}));
}

} // namespace
