/*
 * Tests the position correction table. GetVornTable gives one shared instance that starts empty
 * and passes coordinates through unchanged. Each entry maps a target to a corrected position and
 * gets 5-degree grid cells derived from its target, which in turn govern whether the correction
 * applies nearby. The tests also cover Apply and Unapply undoing each other, ordering and
 * replacement in AddOrReplace, and saving and loading entries as tagged records.
 */
#include "astro/AstroTime.h"
#include "astro/VornCore.h"

#include <gtest/gtest.h>

namespace {

// Degrees to radians; every angle below is written in degrees times kDeg.
constexpr double kDeg = kPi / 180;

} // namespace

TEST(VornCore, EmptyTableIsTheIdentity)
{
    const VornTable* table = GetVornTable();
    // Repeated calls hand back the same instance.
    EXPECT_EQ(table, GetVornTable());
    // A huge value and a negative zero must come back bit for bit.
    for (U_ASTRO_COORD c : {U_ASTRO_COORD{0.1, -0.2}, U_ASTRO_COORD{-7.5, 3.3}, U_ASTRO_COORD{1e300, -0.0}}) {
        EXPECT_EQ(table->Apply(c).a, c.a);
        EXPECT_EQ(table->Apply(c).b, c.b);
        EXPECT_EQ(table->Unapply(c).a, c.a);
        EXPECT_EQ(table->Unapply(c).b, c.b);
    }
}

TEST(VornCore, CellsAndWidenedTestAcrossZero)
{
    // Cells are 5 degrees wide: 12 degrees falls in cell 2 and 2 degrees in cell 0.
    const VornEntry twelve(u"", 12 * kDeg, 41 * kDeg, 0, 0);
    EXPECT_EQ(twelve.cellHa, 2);
    const VornEntry two(u"", 2 * kDeg, 41 * kDeg, 0, 0);
    EXPECT_EQ(two.cellHa, 0);
    const VornEntry south(u"", 30 * kDeg, -12 * kDeg, 0, 0);
    // -12 degrees gives the wrapped index 69 for the band from -15 to -10 degrees, as the cases
    // below confirm.
    EXPECT_EQ(south.cellDec, 69);

    struct Case {
        const VornEntry* entry;
        double haDeg, decDeg;
        bool inside;
    };
    // With widening, the own cell grows by one cell each side. For twelve that is 5 to 20 degrees.
    // For two it is -5 to 10 degrees, so 358 counts as -2 and is inside across zero.
    const Case cases[] = {
        {&twelve, 5.1, 41, true},   {&twelve, 19.9, 41, true},  {&twelve, 4.9, 41, false},
        {&twelve, 20.1, 41, false}, {&two, 358, 41, true},      {&two, -2, 41, true},
        {&two, 350, 41, false},     {&two, 9.9, 41, true},      {&south, 30, -19.9, true},
        {&south, 30, -5.1, true},   {&south, 30, -20.1, false}, {&south, 30, -4.9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entry->ContainsTarget(c.haDeg * kDeg, c.decDeg * kDeg, true), c.inside)
            << c.haDeg << " " << c.decDeg;
    // Without widening only the own cell, 10 to 15 degrees, counts.
    EXPECT_FALSE(twelve.ContainsTarget(9.9 * kDeg, 41 * kDeg, false));
    EXPECT_TRUE(twelve.ContainsTarget(10.1 * kDeg, 41 * kDeg, false));
}

TEST(VornCore, CorrectionAppliedAroundItsTargetAndUndone)
{
    VornTable table;
    // The offset is corrected minus target, (0.5, 0.2) degrees. It is added at (13, 42), which
    // lies in the same cells.
    table.AddOrReplace(u"m31", 12 * kDeg, 41 * kDeg, 12.5 * kDeg, 41.2 * kDeg);
    const U_ASTRO_COORD corrected = table.Apply({13 * kDeg, 42 * kDeg});
    EXPECT_NEAR(corrected.a, 13.5 * kDeg, 1e-15);
    EXPECT_NEAR(corrected.b, 42.2 * kDeg, 1e-15);
    const U_ASTRO_COORD back = table.Unapply(corrected);
    EXPECT_NEAR(back.a, 13 * kDeg, 1e-15);
    EXPECT_NEAR(back.b, 42 * kDeg, 1e-15);
    // At 30 degrees the point lies outside the widened 5 to 20 block and is unchanged.
    const U_ASTRO_COORD far = table.Apply({30 * kDeg, 42 * kDeg});
    EXPECT_EQ(far.a, 30 * kDeg);
    EXPECT_EQ(far.b, 42 * kDeg);
}

TEST(VornCore, FirstEntryWinsAndSameCellReplaces)
{
    VornTable table;
    table.AddOrReplace(u"a", 12 * kDeg, 41 * kDeg, 13 * kDeg, 41 * kDeg);
    table.AddOrReplace(u"b", 17 * kDeg, 41 * kDeg, 19 * kDeg, 41 * kDeg);
    ASSERT_EQ(table.Entries().size(), 2u);
    // 16 degrees lies in both widened blocks: the first entry's offset of 1 degree applies.
    EXPECT_NEAR(table.Apply({16 * kDeg, 41 * kDeg}).a, 17 * kDeg, 1e-15);

    // At 11 degrees hour angle and 43 declination, c shares a's cells, so it replaces a in slot 0
    // instead of being appended. Its offset of +1 degree in declination now wins at 16 degrees.
    table.AddOrReplace(u"c", 11 * kDeg, 43 * kDeg, 11 * kDeg, 44 * kDeg);
    ASSERT_EQ(table.Entries().size(), 2u);
    EXPECT_EQ(table.Entries()[0].name, u"c");
    EXPECT_EQ(table.Entries()[0].tha, 11 * kDeg);
    EXPECT_EQ(table.Entries()[1].name, u"b");
    EXPECT_NEAR(table.Apply({16 * kDeg, 41 * kDeg}).b, 42 * kDeg, 1e-15);
}

TEST(VornCore, RecordRoundTripAndDefaults)
{
    // The accented name checks that wide characters survive the round trip.
    const VornEntry entry(u"Vega \u00e9", -12 * kDeg, -38.5 * kDeg, -11.9 * kDeg, -38.4 * kDeg);
    const TaggedItemList record = VornTable::SaveEntry(entry);
    ASSERT_EQ(record.size(), 5u);
    // One tag per field in save order: the first holds the name as a wide string, the others hold
    // doubles.
    const int32_t tags[] = {0x6E616D65, 0x74686120, 0x74646563, 0x63686120, 0x63646563};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(record[i].tag, tags[i]);
        EXPECT_EQ(record[i].type, i == 0 ? kTaggedWString : kTaggedDouble);
    }
    const VornEntry loaded = VornTable::LoadEntry(record);
    EXPECT_EQ(loaded.name, entry.name);
    EXPECT_EQ(loaded.tha, entry.tha);
    EXPECT_EQ(loaded.tdec, entry.tdec);
    EXPECT_EQ(loaded.cha, entry.cha);
    EXPECT_EQ(loaded.cdec, entry.cdec);
    EXPECT_EQ(loaded.cellHa, entry.cellHa);
    EXPECT_EQ(loaded.cellDec, entry.cellDec);

    // Missing items and items of another type read as the defaults.
    TaggedItemList partial;
    // The name is stored as a narrow string, and the last value as an int32, so both are ignored
    // on load.
    SetTaggedString(partial, 0x6E616D65, "narrow");
    SetTaggedDouble(partial, 0x74646563, 20 * kDeg);
    SetTaggedInt32(partial, 0x63686120, 7);
    const VornEntry fallback = VornTable::LoadEntry(partial);
    EXPECT_EQ(fallback.name, u"");
    EXPECT_EQ(fallback.tha, 0.0);
    EXPECT_EQ(fallback.tdec, 20 * kDeg);
    EXPECT_EQ(fallback.cha, 0.0);
    // The cell is recomputed from tdec on load: 20 degrees / 5 = 4.
    EXPECT_EQ(fallback.cellDec, 4);
}
