/*
 * Tests the profile store against a temporary program folder. Save and Load pass a made-up
 * program's two fields through profiles::SaveProfile and LoadProfile, using callbacks that set or
 * read each field, and FileText reads the settings file back as text. Each program's profiles sit
 * in a JSON array under its key; they are found by exact name and listed newest first, while the
 * wifiOffOnStart flag is one value shared by every key. Some tests write the file directly to
 * cover duplicate names, values of the wrong type and names that cannot be read.
 */
#include "programs/ProfileStore.h"

#include "foundation/KVStore.h"
#include "programs/SettingsFile.h"
#include "support/pages/PageHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using profiles::ProfileFields;

// A profile of a made-up program: two fields, written in this order.
struct Values {
    // The zeros are always overwritten by Load, which falls back to 120 and 5 when a field is
    // absent or cannot be read.
    double exposure = 0.0;
    int32_t count = 0;
};

class ProfileStoreTest : public testing::Test {
protected:
    static void Save(const std::string& key, const std::string& name, Values v, bool wifiOff = false)
    {
        // The fields are set in this order, and they follow the name in the file in the same
        // order.
        profiles::SaveProfile(key, name, wifiOff, [&](ProfileFields& f) {
            f.SetDouble("exp", v.exposure);
            f.SetInt("pics", v.count);
        });
    }

    static Values Load(const std::string& key, const std::string& name, profiles::LoadedProfile* loaded = nullptr)
    {
        Values v;
        const profiles::LoadedProfile l = profiles::LoadProfile(key, name, [&](ProfileFields& f) {
            // The defaults 120.0 and 5 are what a missing profile or an unreadable field yields,
            // as several tests check.
            v.exposure = f.GetDouble("exp", 120.0);
            v.count = f.GetInt("pics", 5);
        });
        // The profile's own name and WiFi flag are handed out only when a caller asks for them.
        if (loaded)
            *loaded = l;
        return v;
    }

    std::string FileText() const { return ReadSettingsFile(folder); }
    void WriteFile(const std::string& text) const { WriteSettingsFile(folder, text); }

    pages::TempProgramFolder folder;
};

TEST_F(ProfileStoreTest, ASavedProfileLoadsBackAndTheFileHoldsItInTheWritersOrder)
{
    Save("p.aph", "Orion", {30.0, 12}, true);
    profiles::LoadedProfile loaded;
    const Values v = Load("p.aph", "Orion", &loaded);
    EXPECT_EQ(v.exposure, 30.0);
    EXPECT_EQ(v.count, 12);
    EXPECT_EQ(loaded.name, "Orion");
    EXPECT_TRUE(loaded.wifiOffOnStart);
    // The raw search pins the element's layout: the name first, then the fields in the writer's
    // order, with whole numbers printed without a fraction.
    EXPECT_NE(FileText().find(R"("p.aph":[{"name":"Orion","exp":30,"pics":12}])"), std::string::npos) << FileText();
}

TEST_F(ProfileStoreTest, AMissingProfileGivesTheDefaultsAnEmptyNameAndWritesNothing)
{
    Save("p.aph", "Orion", {30.0, 12});
    const std::string before = FileText();
    profiles::LoadedProfile loaded;
    // The name differs only in case, so no profile matches.
    const Values v = Load("p.aph", "orion", &loaded);
    EXPECT_EQ(v.exposure, 120.0);
    EXPECT_EQ(v.count, 5);
    EXPECT_EQ(loaded.name, "");
    EXPECT_EQ(FileText(), before);

    pages::TempProgramFolder empty; // no settings file at all
    // Loading the automatic profile where no settings file exists gives the defaults and does not
    // create the file.
    const Values d = Load("p.aph", profiles::kAutoProfile, &loaded);
    EXPECT_EQ(d.exposure, 120.0);
    EXPECT_FALSE(loaded.wifiOffOnStart);
    EXPECT_FALSE(std::filesystem::exists(empty.SettingsPath()));
}

TEST_F(ProfileStoreTest, NamesAreKeptExactlyAsTypedAndCompareExactly)
{
    // Quotes, backslashes, non-ASCII text, blanks, case and trailing-space variants, the empty
    // name and control characters must each come back as a distinct name.
    const std::vector<std::string> names{
        "Quote \"M31\"", "Back\\slash\\", "Ünïcödé 星野 🌌", "   ", "Orion", "orion", "Orion ", "",
        "tab\tand\nnewline", "<unnamed>x",
    };
    for (size_t i = 0; i < names.size(); ++i)
        Save("p.atl", names[i], {double(i), int32_t(i)});
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        profiles::LoadedProfile loaded;
        const Values v = Load("p.atl", names[i], &loaded);
        EXPECT_EQ(loaded.name, names[i]);
        EXPECT_EQ(v.count, int32_t(i));
    }
    // Listed newest first, each exactly once.
    std::vector<std::string> expected(names.rbegin(), names.rend());
    EXPECT_EQ(profiles::ListedProfileNames("p.atl"), expected);
}

TEST_F(ProfileStoreTest, OverwriteKeepsThePlaceAndLeavesEveryOtherProfileAsItWas)
{
    Save("p.reg", "A", {1, 1});
    Save("p.reg", "B", {2, 2});
    Save("p.reg", "C", {3, 3});
    Save("p.long", "B", {9, 9});
    // Saving B again rewrites its element in place and leaves the B under p.long untouched.
    Save("p.reg", "B", {22, 22});
    EXPECT_EQ(profiles::ListedProfileNames("p.reg"), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(Load("p.reg", "B").count, 22);
    EXPECT_EQ(Load("p.reg", "A").count, 1);
    EXPECT_EQ(Load("p.reg", "C").count, 3);
    EXPECT_EQ(Load("p.long", "B").count, 9);
}

TEST_F(ProfileStoreTest, FieldsAWriterLeavesAloneKeepTheirValues)
{
    profiles::SaveProfile("p.aph", "X", false, [](ProfileFields& f) {
        f.SetDouble("track", 0.004);
        f.SetBool("track_dps", false);
    });
    // The second save sets only track_dps; this writer does not touch track, which must keep
    // 0.004.
    profiles::SaveProfile("p.aph", "X", false, [](ProfileFields& f) { f.SetBool("track_dps", true); });
    double track = 0.0;
    profiles::LoadProfile("p.aph", "X", [&](ProfileFields& f) { track = f.GetDouble("track", 1.0); });
    EXPECT_EQ(track, 0.004);
}

TEST_F(ProfileStoreTest, DeleteRemovesOnlyTheFirstOfThatNameInItsOwnArray)
{
    Save("p.aph", "A", {1, 1});
    Save("p.aph", "B", {2, 2});
    Save("p.atl", "A", {7, 7});
    profiles::DeleteProfile("p.aph", "A");
    EXPECT_EQ(profiles::ListedProfileNames("p.aph"), (std::vector<std::string>{"B"}));
    EXPECT_EQ(Load("p.atl", "A").count, 7);
    EXPECT_EQ(Load("p.aph", "B").count, 2);

    // A name no longer there removes nothing.
    profiles::DeleteProfile("p.aph", "gone");
    EXPECT_EQ(profiles::ListedProfileNames("p.aph"), (std::vector<std::string>{"B"}));
}

TEST_F(ProfileStoreTest, TwoElementsOfOneNameAreBothListedAndTheFirstIsLoadedAndDeleted)
{
    // Two elements share the name Dup, one has no name and one is named <unnamed>: four elements
    // give three listed names.
    WriteFile(R"({"p.aph":[{"name":"Dup","pics":1},{"name":"Dup","pics":2},{"pics":3},{"name":"<unnamed>"}]})");
    EXPECT_EQ(profiles::ListedProfileNames("p.aph"), (std::vector<std::string>{"", "Dup", "Dup"}));
    // Load and Delete both take the first Dup in file order, so after the delete the second one,
    // with pics 2, is found.
    EXPECT_EQ(Load("p.aph", "Dup").count, 1);
    profiles::DeleteProfile("p.aph", "Dup");
    EXPECT_EQ(Load("p.aph", "Dup").count, 2);
}

TEST_F(ProfileStoreTest, WifiOffOnStartIsOneValueForEveryProgram)
{
    Save("p.aph", "A", {1, 1}, true);
    profiles::LoadedProfile loaded;
    // Loading a name that is absent under p.long still reports the flag set by the p.aph save.
    Load("p.long", "anything", &loaded);
    EXPECT_TRUE(loaded.wifiOffOnStart);
    Save("p.reg", "B", {1, 1}, false);
    // The later save under p.reg with false clears the flag for p.aph as well.
    Load("p.aph", "A", &loaded);
    EXPECT_FALSE(loaded.wifiOffOnStart);
}

TEST_F(ProfileStoreTest, TheAutomaticProfileIsStoredButNeverListed)
{
    // The automatic profile is saved and loaded like any other, but it is left out of the list.
    Save("p.aph", profiles::kAutoProfile, {42, 4});
    EXPECT_TRUE(profiles::ListedProfileNames("p.aph").empty());
    EXPECT_EQ(Load("p.aph", profiles::kAutoProfile).count, 4);
}

TEST_F(ProfileStoreTest, AnArrayKeyHoldingAnotherTypeIsReplacedBySaving)
{
    WriteFile(R"({"p.aph":"not an array","other":1})");
    // A string under p.aph reads as no profiles; saving replaces it with an array and keeps the
    // other key's value.
    EXPECT_TRUE(profiles::ListedProfileNames("p.aph").empty());
    Save("p.aph", "A", {1, 1});
    EXPECT_EQ(profiles::ListedProfileNames("p.aph"), (std::vector<std::string>{"A"}));
    EXPECT_EQ(KVStore(true).GetInt("other", 0), 1);
}

// An edited file: an element whose name cannot be read is neither listed nor found, and stays
// through saves and deletes of the others; a field that cannot be read gives its default.
TEST_F(ProfileStoreTest, AnUnreadableNameOrFieldIsSkippedAndKept)
{
    // The first element's name is a number, not a string; pics 2.5 is not a whole number; the flag
    // holds a number instead of a boolean.
    WriteFile(R"({"p.x": [{"name": 123456789012345678901234567890, "exp": 1}, {"name": "A", "exp": 2, "pics": 2.5}],)"
              R"( "wifiOffOnStart": 1e40})");
    EXPECT_EQ(profiles::ListedProfileNames("p.x"), (std::vector<std::string>{"A"}));
    profiles::LoadedProfile loaded;
    const Values a = Load("p.x", "A", &loaded);
    EXPECT_EQ(a.exposure, 2);
    EXPECT_EQ(a.count, 5);
    EXPECT_FALSE(loaded.wifiOffOnStart);
    EXPECT_EQ(loaded.name, "A");
    // Looking up the digits as a name finds nothing and gives the default exposure.
    EXPECT_EQ(Load("p.x", "123456789012345678901234567890").exposure, 120);

    Save("p.x", "B", {3, 3});
    profiles::DeleteProfile("p.x", "A");
    EXPECT_EQ(profiles::ListedProfileNames("p.x"), (std::vector<std::string>{"B"}));
    // After B is saved and A deleted, the element with the number name is still in the file,
    // written back as it was.
    EXPECT_NE(FileText().find(R"("name":123456789012345678901234567890)"), std::string::npos) << FileText();
}

} // namespace
