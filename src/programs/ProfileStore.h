#pragma once

// The program pages' profiles in the settings store: per program an array of objects found by
// their "name" field (the page's profile key: "p.aph", "p.atl", "p.reg", "p.long"), and the
// one top-level "wifiOffOnStart" that every save writes and every load reads. The element
// named "<unnamed>" is a page's automatic profile: saved when the page closes, loaded when it
// opens, never listed. Names are compared exactly (case, blanks, every character).
//
// A hand-edited file must not keep a page from opening: a value that cannot be read as its
// type gives the default, and an element whose "name" cannot be read is neither found nor
// listed (both logged); the file is written only by a save or a delete, as ever.
//
// No widgets here: a page hands its fields over through ProfileFields.

#include "foundation/KVStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace profiles {

inline constexpr const char* kAutoProfile = "<unnamed>";
inline constexpr const char* kWifiOffOnStartKey = "wifiOffOnStart";

// One profile element of an open store: typed reads with a default, and writes, each of which
// replaces its key and moves it to the end of the element.
class ProfileFields {
public:
    ProfileFields(KVStore& store, KVStore::SectionRef section) : store_(store), section_(std::move(section)) {}

    std::string GetString(const std::string& key, const std::string& def);
    int32_t GetInt(const std::string& key, int32_t def);
    double GetDouble(const std::string& key, double def);
    bool GetBool(const std::string& key, bool def);
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int32_t value);
    void SetDouble(const std::string& key, double value);
    void SetBool(const std::string& key, bool value);

private:
    KVStore& store_;
    KVStore::SectionRef section_;
};

// Writes a profile with one write of the settings file: "wifiOffOnStart", then the element of
// that name (the first one, or a new one appended at the end), "name" first and then whatever
// writeFields sets, in its order. Keys the writer leaves alone keep their old values.
void SaveProfile(const std::string& profileKey, const std::string& name, bool wifiOffOnStart,
                 const std::function<void(ProfileFields&)>& writeFields);

// What a load found besides the page's own fields.
struct LoadedProfile {
    bool wifiOffOnStart = false;
    // The element's "name": the name when the profile exists, empty when it does not.
    std::string name;
};

// Reads a profile without writing anything: readFields reads the page's fields from the
// element of that name, or, when there is none, from an empty one (every default).
LoadedProfile LoadProfile(const std::string& profileKey, const std::string& name,
                          const std::function<void(ProfileFields&)>& readFields);

// The names a profile list shows: newest first, without the automatic profile (an element
// without a name gives an empty one).
std::vector<std::string> ListedProfileNames(const std::string& profileKey);

// Removes the first element of that name (nothing when there is none) and writes the file.
void DeleteProfile(const std::string& profileKey, const std::string& name);

} // namespace profiles
