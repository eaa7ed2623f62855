/*
 * Exercises ui::NumberBox both from code and as a user types into it on a shown page. A value set
 * by code is held at single precision, clamped to the min and max, and displayed with the set
 * number of decimal digits. The changed signal fires only when the held value really differs, and
 * a new limit that clamps the value counts as a change. On a page opened through PageHarness, each
 * typed key fires changedTracking while the value stays put until Return or loss of focus commits
 * it, clamped. Text that is not a number brings the old value back.
 */
#include "ui/NumberBox.h"

#include "support/pages/PageHarness.h"
#include "ui/Form.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Type = ui::NumberBox::ValueType;

TEST(NumberBox, AValueWrittenIsRoundedToSinglePrecisionLimitedAndShownWithItsDigits)
{
    struct Case {
        Type type;
        double min, max;
        int digits;
        double written;
        double held;
        const char* shown;
    };
    // Each case goes through the setters in the order below. For example, 4.5 as an Integer rounds
    // to 5, 1000 above a max of 720 is held as 720 and shown as "720.00", and NaN falls to the min
    // of 0.
    const Case cases[] = {
        {Type::Float, 0, 999999, 2, 0.1, static_cast<double>(0.1f), "0.10"},
        {Type::Float, 0, 1, 5, 0.0041780746, static_cast<double>(0.0041780746f), "0.00418"},
        {Type::Float, 0, 720, 2, 1000, 720, "720.00"},
        {Type::Float, 0, 720, 2, -3, 0, "0.00"},
        {Type::Integer, 1, 999999, 0, 4.5, 5, "5"},
        {Type::Integer, -1000, 8848, 0, -1234, -1000, "-1000"},
        {Type::Float, 0, 100, 2, std::numeric_limits<double>::quiet_NaN(), 0, "0.00"},
        {Type::Float, 0, 999999, 1, 123456.789, static_cast<double>(123456.789f), "123456.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ui::NumberBox box;
        box.SetValueType(c.type);
        box.SetMin(c.min);
        box.SetMax(c.max);
        box.SetDecimalDigits(c.digits);
        box.SetValue(c.written);
        EXPECT_EQ(box.Value(), c.held);
        EXPECT_EQ(box.text().toStdString(), c.shown);
    }
}

TEST(NumberBox, ChangedFiresForEveryNewValueFromCodeButNotForTheSameOne)
{
    ui::NumberBox box;
    box.SetMax(999999);
    QSignalSpy changed(&box, &ui::NumberBox::changed);
    QSignalSpy tracking(&box, &ui::NumberBox::changedTracking);
    box.SetValue(5);
    box.SetValue(5);
    box.SetValue(5.0000000001); // the same single-precision value
    EXPECT_EQ(changed.count(), 1);
    box.SetMax(3); // limits the held value: a change
    EXPECT_EQ(box.Value(), 3);
    EXPECT_EQ(changed.count(), 2);
    // Code never fires changedTracking; only typed edits do, as the typing tests show.
    EXPECT_EQ(tracking.count(), 0);
}

// A number box on a shown page, typed into as a user does.
class TypedNumberBox : public testing::Test {
protected:
    TypedNumberBox()
    {
        box->setObjectName("sbExposure");
        box->SetValueType(Type::Integer);
        box->SetMin(1);
        box->SetMax(999999);
        box->SetValue(5);
        other->setObjectName("EdOther");
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(box);
        layout->addWidget(other);
        // The box is fully set up before the page opens, so it starts at 5 and the spies in each
        // test see none of these setup changes.
        ui.Open(page);
    }

    pages::PageHarness ui;
    ui::Form page;
    ui::NumberBox* box = new ui::NumberBox(&page);
    QLineEdit* other = new QLineEdit(&page);
};

TEST_F(TypedNumberBox, TypingTracksEveryKeyAndTheValueChangesOnlyOnReturn)
{
    QSignalSpy changed(box, &ui::NumberBox::changed);
    QSignalSpy tracking(box, &ui::NumberBox::changedTracking);
    // Three keys give three tracking signals, but the value is not committed yet.
    ui.Type("sbExposure", "120");
    EXPECT_EQ(tracking.count(), 3);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(ui.Value("sbExposure"), 5);
    ui.PressKey(Qt::Key_Return);
    EXPECT_EQ(ui.Value("sbExposure"), 120);
    EXPECT_EQ(changed.count(), 1);
    // Return ends the editing.
    EXPECT_FALSE(box->hasFocus());
}

TEST_F(TypedNumberBox, LeavingTheBoxTakesTheTypedValueAndClampsIt)
{
    ui.SetNumber("sbExposure", "0", pages::PageHarness::Commit::FocusOut);
    EXPECT_EQ(ui.Value("sbExposure"), 1);
    EXPECT_EQ(ui.Text("sbExposure"), "1");
}

TEST_F(TypedNumberBox, TextThatIsNoNumberBringsTheValueBack)
{
    QSignalSpy changed(box, &ui::NumberBox::changed);
    ui.Type("sbExposure", "");
    ui.PressKey(Qt::Key_Return);
    // Emptying the box and pressing Return restores the old text, and since the value never
    // changed, changed is not emitted.
    EXPECT_EQ(ui.Text("sbExposure"), "5");
    EXPECT_EQ(changed.count(), 0);
    // Letters never get in.
    ui.Type("sbExposure", "7x");
    EXPECT_EQ(ui.Text("sbExposure"), "7");
}

TEST_F(TypedNumberBox, AClickIntoTheBoxSelectsItsTextSoThatTypingReplacesTheValue)
{
    box->SetValue(120);
    ui.Click("sbExposure");
    ASSERT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText().toStdString(), "120");
    ui.TypeKeys("30");
    ui.PressKey(Qt::Key_Return);
    EXPECT_EQ(ui.Value("sbExposure"), 30);

    // A click into the box that has the focus places the cursor, as in any text.
    ui.Click("sbExposure");
    // The first click gives the box the focus and selects all of its text; this second click, with
    // the focus already there, only places the cursor.
    ui.Click("sbExposure");
    EXPECT_FALSE(box->hasSelectedText());
}

TEST_F(TypedNumberBox, EnteredFiresWhenTheBoxGetsTheFocus)
{
    QSignalSpy entered(box, &ui::NumberBox::entered);
    ui.Focus("sbExposure");
    EXPECT_EQ(entered.count(), 1);
}

} // namespace
