/*
 * Tests ComboBinder<T>, which fills a QComboBox from a list of values and their texts.
 * Construction empties the combo; values are found again with IndexOf and read back with
 * SelectedValue or TrySelectedValue. A binder given a text function subscribes to the style
 * message and rebuilds its texts on it. MinutesText and RateText are such text functions, and
 * SetTranslator swaps the translation so that a rebuild can be seen; the fixture's destructor
 * clears the translator again.
 */
#include "app/ComboBinder.h"

#include "app/StyleSwitch.h"
#include "foundation/Translate.h"
#include "support/pages/PageHarness.h"
#include "ui/Tag.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The settings page's text of a time-out.
std::string MinutesText(int minutes)
{
    // 0 gives the Disabled text; any other value replaces %s in the translated pattern, so 3 gives
    // "3 min" in English.
    if (minutes == 0)
        return Translate("Disabled");
    std::string text = Translate("%s min");
    text.replace(text.find("%s"), 2, std::to_string(minutes));
    return text;
}

QStringList ItemTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

class ComboBinderTest : public testing::Test {
protected:
    ~ComboBinderTest() override { SetTranslator(nullptr); }

    pages::TempProgramFolder folder;
    QComboBox combo;
};

TEST_F(ComboBinderTest, ConstructionEmptiesTheComboWithItsTagAtMinusOneAndLeavesZero)
{
    combo.setObjectName("cbFps");
    combo.addItems({"25", "30"});
    combo.setCurrentIndex(1);
    // Tag 7 is set beforehand to show that construction resets it. The slot records the tag at
    // each index change, and the single -1 shows the tag already held -1 when clearing moved the
    // index from 1 to -1.
    ui::SetTag(&combo, 7);
    std::vector<int> tagsSeen;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { tagsSeen.push_back(ui::Tag(&combo)); });
    app::ComboBinder<int> binder(&combo);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(ui::Tag(&combo), 0);
    EXPECT_EQ(tagsSeen, std::vector<int>{-1});
}

TEST_F(ComboBinderTest, FixedTextsStayInEveryLanguageAndStyle)
{
    app::ComboBinder<int> binder(&combo);
    // Without a text function the given texts are fixed, so the translator and style switches
    // below leave them as they are.
    binder.Add(25, "25 (PAL)");
    binder.Add(30, "30 (NTSC)");
    EXPECT_EQ(combo.currentIndex(), -1);
    SetTranslator([](std::string_view text) { return "de:" + std::string(text); });
    app::SwitchStyle(ui::Style::Night);
    app::SwitchStyle(ui::Style::Day);
    EXPECT_EQ(ItemTexts(combo), (QStringList{"25 (PAL)", "30 (NTSC)"}));
    EXPECT_EQ(binder.IndexOf(30), 1);
    EXPECT_EQ(binder.IndexOf(60), -1);
}

TEST_F(ComboBinderTest, ATextFunctionMakesTheTextsAgainOnTheStyleMessageKeepingItemsAndSelection)
{
    {
        // The inner scope ends the binder's life so that its unsubscribing from the bus can be
        // checked.
        app::ComboBinder<int> binder(&combo, MinutesText);
        for (int minutes : {0, 3, 5})
            binder.Add(minutes);
        combo.setCurrentIndex(2);
        EXPECT_EQ(ItemTexts(combo), (QStringList{"Disabled", "3 min", "5 min"}));

        SetTranslator([](std::string_view text) {
            return text == "Disabled" ? std::string("Deaktiviert") : text == "%s min" ? std::string("%s Min.") : std::string(text);
        });
        app::SwitchStyle(ui::Style::Day); // a language change sends the same message
        EXPECT_EQ(ItemTexts(combo), (QStringList{"Deaktiviert", "3 Min.", "5 Min."}));
        EXPECT_EQ(binder.Texts()[0], "Deaktiviert");
        // The rebuild changes only texts: the index and the value behind it stay as they were.
        EXPECT_EQ(combo.currentIndex(), 2);
        EXPECT_EQ(binder.SelectedValue(), 5);
        // This binder holds the only style subscription on the bus.
        EXPECT_EQ(app::MessageBus::Default().SubscriberCount<app::TStyleChangedMessage>(), 1);
    }
    // Gone with the binder; the items stay.
    EXPECT_EQ(app::MessageBus::Default().SubscriberCount<app::TStyleChangedMessage>(), 0);
    EXPECT_EQ(combo.count(), 3);
}

TEST_F(ComboBinderTest, SelectedValueWithoutASelectedValueSaysNothingIsSelected)
{
    struct Case {
        const char* what;
        int values;
        int extraItems;
        int selected;
    };
    // Three ways to have no value: no items, no selection, and an index past the values because an
    // item was added to the combo directly.
    for (const Case& c : {Case{"empty binder", 0, 0, -1}, Case{"nothing selected", 3, 0, -1},
                          Case{"an item beyond the values", 2, 1, 2}}) {
        SCOPED_TRACE(c.what);
        QComboBox box;
        box.setObjectName("cbLedTimeout");
        app::ComboBinder<int> binder(&box);
        for (int i = 0; i < c.values; ++i)
            binder.Add(i * 10, std::to_string(i * 10));
        for (int i = 0; i < c.extraItems; ++i)
            box.addItem("extra");
        box.setCurrentIndex(c.selected);
        try {
            binder.SelectedValue();
            ADD_FAILURE() << "no error";
        } catch (const app::ComboNothingSelected& error) {
            // The error carries the index and the number of values, and its message names the
            // combo by its objectName.
            EXPECT_EQ(error.index, c.selected);
            EXPECT_EQ(error.count, c.values);
            EXPECT_EQ(std::string(error.what()), "Nothing selected in cbLedTimeout (index " + std::to_string(c.selected) +
                                                     " of " + std::to_string(c.values) + " values)");
        }
        // TrySelectedValue reports the same cases with an empty optional instead of throwing.
        EXPECT_FALSE(binder.TrySelectedValue().has_value());
        EXPECT_EQ(binder.Count(), c.values);
    }
}

TEST_F(ComboBinderTest, DuplicateValuesAreListedAndIndexOfFindsTheFirst)
{
    app::ComboBinder<int> binder(&combo);
    binder.Add(10, "a");
    binder.Add(10, "b");
    // Both duplicates are kept. IndexOf returns the first match, yet selecting the second still
    // reads its own value.
    EXPECT_EQ(binder.IndexOf(10), 0);
    combo.setCurrentIndex(1);
    EXPECT_EQ(binder.SelectedValue(), 10);
    EXPECT_EQ(combo.count(), 2);
}

std::string RateText(Nullable<TrackingRate> rate)
{
    if (!rate.HasValue())
        return Translate("Custom");
    return Translate(rate.Value().kind == 0 ? "Sidereal" : "Solar") + " x" + std::to_string(static_cast<int>(rate.Value().multiplier));
}

TEST_F(ComboBinderTest, OptionalRatesCompareByKindAndExactMultiplierAndFindTheEmptyEntry)
{
    using R = Nullable<TrackingRate>;
    // NaN never equals itself, so two rates with NaN multipliers count as different values.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        R a, b;
        bool equal;
    };
    // Two empty values are equal, an empty and a set value never are, and set values need both the
    // same kind and the exact same multiplier.
    for (const Case& c : {Case{R(), R(), true}, Case{R(), R(TrackingRate{0, 1}), false},
                          Case{R(TrackingRate{0, 1}), R(), false}, Case{R(TrackingRate{0, 1}), R(TrackingRate{0, 1}), true},
                          Case{R(TrackingRate{0, 1}), R(TrackingRate{2, 1}), false},
                          Case{R(TrackingRate{0, 1}), R(TrackingRate{0, 2}), false},
                          Case{R(TrackingRate{0, nan}), R(TrackingRate{0, nan}), false}})
        EXPECT_EQ(app::combo_detail::SameValue(c.a, c.b), c.equal);

    app::ComboBinder<R> binder(&combo, RateText);
    binder.Add(R(TrackingRate{0, 1}));
    binder.Add(R(TrackingRate{2, 1}));
    binder.Add(R());
    // The empty entry gets its text from RateText's Custom branch.
    EXPECT_EQ(ItemTexts(combo), (QStringList{"Sidereal x1", "Solar x1", "Custom"}));
    EXPECT_EQ(binder.IndexOf(R(TrackingRate{2, 1})), 1);
    EXPECT_EQ(binder.IndexOf(R()), 2);
    EXPECT_EQ(binder.IndexOf(R(TrackingRate{1, 1})), -1);
    combo.setCurrentIndex(2);
    EXPECT_FALSE(binder.SelectedValue().HasValue());
}

TEST_F(ComboBinderTest, PlainRatesAndAFailingTextFunction)
{
    int calls = 0;
    // The text function throws from its fourth call on, counted in calls, which the test moves to
    // choose where it fails.
    app::ComboBinder<TrackingRate> binder(&combo, [&](TrackingRate rate) {
        if (++calls > 3)
            throw Exception("no text");
        return std::to_string(rate.kind) + "/" + std::to_string(calls);
    });
    binder.Add(TrackingRate{0, 1});
    binder.Add(TrackingRate{1, 1});
    EXPECT_EQ(binder.IndexOf(TrackingRate{1, 1}), 1);
    EXPECT_EQ(binder.IndexOf(TrackingRate{1, 0.5}), -1);
    // A failing text function adds nothing ...
    calls = 10;
    EXPECT_THROW(binder.Add(TrackingRate{2, 1}), Exception);
    EXPECT_EQ(binder.Count(), 2);
    EXPECT_EQ(combo.count(), 2);
    // ... and ends a refill at its entry: those before it have their new texts.
    calls = 2;
    EXPECT_THROW(binder.Refill(), Exception);
    EXPECT_EQ(ItemTexts(combo), (QStringList{"0/3", "1/2"}));
    EXPECT_EQ(binder.Texts()[1], "1/2");
}

} // namespace
