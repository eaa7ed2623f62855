#include "ui/SerialPorts.h"

#include "ui/FakeTtyClass.h"

#include <gtest/gtest.h>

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
