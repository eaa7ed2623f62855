/*
 * Checks that each SwitchStyle call changes the application's style sheet and then sends a
 * TStyleChangedMessage, after the current style is already set.
 */
#include "app/StyleSwitch.h"

#include "app/MessageBus.h"
#include "app/TStyleChangedMessage.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StyleSwitch, TheStyleChangedMessageFollowsTheSwitch)
{
    std::vector<ui::Style> seen;
    const auto id = app::MessageBus::Default().Subscribe<app::TStyleChangedMessage>(
        [&](const app::TStyleChangedMessage&) { seen.push_back(ui::CurrentStyle()); });
    app::SwitchStyle(ui::Style::Night);
    EXPECT_EQ(qApp->styleSheet(), ui::StyleSheetText(ui::Style::Night));
    app::SwitchStyle(ui::Style::Day);
    // Unsubscribing before the test ends stops later messages from writing into the vector after
    // it is gone.
    app::MessageBus::Default().Unsubscribe(id);
    EXPECT_EQ(seen, (std::vector<ui::Style>{ui::Style::Night, ui::Style::Day}));
}

} // namespace
