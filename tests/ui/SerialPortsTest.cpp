/*
 * Tests ui::SerialPorts against a tty class folder built by FakeTtyClass. List replaces the given
 * vector with the devices that have a driver link that resolves, sorted so that the numbers
 * compare by value. When the class folder is missing, List returns false and leaves the vector
 * untouched. Present takes a bare device name below the device folder and is true only when that
 * name leads to a terminal node. Names with "..", doubled slashes or a full path of their own are
 * refused.
 */
#include "ui/SerialPorts.h"

#include "ui/FakeTtyClass.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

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
    // Natural order puts ttyS2 before ttyS10 because the numbers compare by value, and the stale
    // "old" entry is gone.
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

TEST(SerialPorts, APortIsPresentWhenItsNodeIsATerminal)
{
    FakeTtyClass tty;
    PseudoTerminal pty;
    tty.Node("pts/7", pty.Path());
    tty.Node("ttyUSB0", pty.Path());
    tty.Node("null", "/dev/null");   // a character device, but no terminal
    tty.Node("gone", tty.DeviceFolder() / "nothing");
    std::filesystem::create_directories(tty.DeviceFolder() / "folder");
    { std::ofstream(tty.DeviceFolder() / "plain") << "x"; }
    const struct {
        const char* name;
        bool present;
    } cases[] = {
        {"pts/7", true}, {"ttyUSB0", true}, {"null", false}, {"gone", false}, {"missing", false},
        {"folder", false}, {"plain", false}, {"", false}, {"folder/../pts/7", false}, {"pts//7", false},
    };
    const ui::SerialPorts ports(tty.ClassFolder(), tty.DeviceFolder());
    for (const auto& c : cases)
        EXPECT_EQ(ports.Present(c.name), c.present) << c.name;
    // The pty's own path reaches a terminal, yet it is refused because Present wants a name
    // relative to the device folder.
    EXPECT_FALSE(ports.Present(pty.Path().string())); // a path of its own, not a name
}

} // namespace
