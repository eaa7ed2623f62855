/*
 * Checks KVStore sections, which are named JSON arrays of objects addressed by a SectionRef of
 * array name and index. FindOrAddSection finds an element by a field's value or appends an empty
 * one. The section getters and setters then work on that element. With the second constructor
 * argument true, each setter saves the whole file; with false, only Save writes it. Indexes out of
 * range, non-object elements and non-array members show how reads fall back and when writes are
 * dropped. Each test uses Settings.txt in its own temporary folder.
 */
#include "foundation/KVStore.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

namespace {

// The UTF-8 mark that every save writes ahead of the JSON.
const std::string kBom = "\xEF\xBB\xBF";

class KVStoreSectionTest : public testing::Test {
protected:
    std::string Bytes() const { return ReadFileBytes(path_); }
    void Write(const std::string& content) const { WriteFileBytes(path_, content); }

    TestTempDir dir_;
    // Initialised after dir_, since members are initialised in declaration order.
    const std::string path_ = dir_.File("Settings.txt");
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(KVStoreSectionTest, ANewProfileIsAddedAndFilled)
{
    KVStore store(path_, true);
    // With no file the array is empty, so the section is appended at index 0.
    const KVStore::SectionRef ref = store.FindOrAddSection("p.aph", "name", "A");
    EXPECT_EQ(ref.arrayName, "p.aph");
    EXPECT_EQ(ref.index, 0);
    EXPECT_FALSE(std::filesystem::exists(path_)) << "finding or adding never saves";
    store.SetSectionString(ref, "name", "A");
    EXPECT_EQ(Bytes(), kBom + "{\"p.aph\":[{\"name\":\"A\"}]}");

    KVStore batch(path_, false);
    const KVStore::SectionRef b = batch.FindOrAddSection("p.aph", "name", "B");
    batch.SetSectionString(b, "name", "B");
    batch.SetSectionInt(b, "count", 12);
    batch.SetSectionDouble(b, "period", 2.5);
    batch.SetSectionBool(b, "swing", true);
    batch.SetSectionInt(b, "count", 13);
    batch.Save();
    // Each set moves its key to the end of the object, so count, set twice, ends up after period
    // and swing; the bool is written as 1.
    EXPECT_EQ(Bytes(), kBom + "{\"p.aph\":[{\"name\":\"A\"},{\"name\":\"B\",\"period\":2.5,\"swing\":1,\"count\":13}]}");

    KVStore read(path_, false);
    const KVStore::SectionRef r = read.FindOrAddSection("p.aph", "name", "B");
    // B was appended after A, so it is found at index 1.
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(read.GetSectionInt(r, "count", 0), 13);
    EXPECT_EQ(read.GetSectionDouble(r, "period", 0), 2.5);
    EXPECT_TRUE(read.GetSectionBool(r, "swing", false));
    EXPECT_EQ(read.GetSectionString(r, "name", ""), "B");
    EXPECT_EQ(read.GetSectionString(r, "missing", "d"), "d");
}

TEST_F(KVStoreSectionTest, MixedArraysAreListedAndSearchedExactly)
{
    Write("{\"p\":[{\"name\":\"A\"},5,{\"x\":1},{\"name\":\"B\"},{\"name\":\"A\",\"v\":2},{\"name\":7}]}");
    KVStore store(path_, true);
    // Non-objects and objects without the field list as empty text, and the number field lists as
    // "7".
    EXPECT_EQ(store.GetAllFieldValues("p", "name"), (Texts{"A", "", "", "B", "A", "7"}));
    EXPECT_EQ(store.FindIndex("p", "name", "B"), 3);
    EXPECT_EQ(store.FindIndex("p", "name", "b"), -1);
    // An empty search value matches the first element without the field, here the number at index
    // 1.
    EXPECT_EQ(store.FindIndex("p", "name", ""), 1);
    EXPECT_EQ(store.FindIndex("p", "name", "7"), 5);
    // Of two matches, the first is returned.
    EXPECT_EQ(store.FindIndex("p", "name", "A"), 0);
    EXPECT_EQ(store.FindOrAddSection("p", "name", "A").index, 0);
    EXPECT_EQ(store.CountElements("p"), 6);
    EXPECT_TRUE(store.GetAllFieldValues("none", "name").empty());
    EXPECT_EQ(store.FindIndex("none", "name", ""), -1);
    EXPECT_EQ(store.CountElements("none"), 0);

    // Writing into the number's position replaces it with an object.
    store.SetSectionInt({"p", 1}, "x", 3);
    EXPECT_EQ(Bytes(), kBom + "{\"p\":[{\"name\":\"A\"},{\"x\":3},{\"x\":1},{\"name\":\"B\"},"
                              "{\"name\":\"A\",\"v\":2},{\"name\":7}]}");
}

TEST_F(KVStoreSectionTest, ReferencesPastTheEndAndOutOfRange)
{
    const std::string original = "{ \"p\" : [ {\"name\":\"A\"} ] }";
    Write(original);
    KVStore store(path_, true);

    // Index 1 equals the count, so the read appends an empty object in memory and returns the
    // default.
    EXPECT_EQ(store.GetSectionInt({"p", 1}, "x", 7), 7);
    EXPECT_EQ(store.CountElements("p"), 2) << "a read at the count appends an empty object in memory";
    // Reads past the count or at -1 return the default and add nothing.
    EXPECT_EQ(store.GetSectionString({"p", 3}, "name", "d"), "d");
    EXPECT_EQ(store.GetSectionInt({"p", -1}, "x", 8), 8);
    // Writes past the count or at -1, removals at -1 or past the end or from a missing array, and
    // swaps of equal or out-of-range indexes change nothing and save nothing.
    store.SetSectionInt({"p", 3}, "x", 1);
    store.SetSectionInt({"p", -1}, "x", 1);
    store.RemoveElement("p", -1);
    store.RemoveElement("p", 2);
    store.RemoveElement("none", 0);
    store.SwapElements("p", 0, 0);
    store.SwapElements("p", 0, 2);
    EXPECT_EQ(Bytes(), original) << "nothing was saved";
    EXPECT_EQ(store.CountElements("p"), 2);

    // A valid swap autosaves, and the empty object added in memory is written too.
    store.SwapElements("p", 0, 1);
    EXPECT_EQ(Bytes(), kBom + "{\"p\":[{},{\"name\":\"A\"}]}");
    store.RemoveElement("p", 0);
    EXPECT_EQ(Bytes(), kBom + "{\"p\":[{\"name\":\"A\"}]}");
}

TEST_F(KVStoreSectionTest, AMemberThatIsNoArrayIsReplacedOnlyBySectionAccess)
{
    // p.aph holds a string, not an array.
    Write("{\"p.aph\":\"old\",\"z\":1}");
    KVStore store(path_, false);
    // Listing, searching and removing leave a non-array member as it is.
    EXPECT_TRUE(store.GetAllFieldValues("p.aph", "name").empty());
    EXPECT_EQ(store.FindIndex("p.aph", "name", "A"), -1);
    store.RemoveElement("p.aph", 0);
    EXPECT_EQ(store.GetString("p.aph", ""), "old");

    // FindOrAddSection replaces the string with a new array, and the key moves after z.
    const KVStore::SectionRef ref = store.FindOrAddSection("p.aph", "name", "A");
    EXPECT_EQ(ref.index, 0);
    store.Save();
    // The added element stays empty, because the search value is not written into it.
    EXPECT_EQ(Bytes(), kBom + "{\"z\":1,\"p.aph\":[{}]}");

    // An empty array name belongs to no member: nothing of it reaches the file.
    store.SetSectionString({"", 0}, "name", "lost");
    store.Save();
    EXPECT_EQ(Bytes(), kBom + "{\"z\":1,\"p.aph\":[{}]}");
}
