#include "programs/ProfileStore.h"

#include "foundation/DLog.h"
#include "foundation/Exception.h"

#include <optional>

namespace profiles {

namespace {

constexpr const char* kNameField = "name";

// A value the store cannot read as the asked type (5.5 under a whole number, a number beyond
// 64 bits as a name) gives the default: an edited file must not keep a page from opening.
template <typename T, typename Read>
T ReadOrDefault(const std::string& where, T def, Read read)
{
    try {
        return read();
    } catch (const Exception& e) {
        DLog::Instance().Warning("Profiles: " + where + " unreadable, default used: " + e.what());
        return def;
    }
}

// The "name" of every element of the array, in order; "" for an element without one, and
// none for one whose name cannot be read. Read from a store of its own that is never saved,
// since reading an element that is not an object makes one of it.
std::vector<std::optional<std::string>> ElementNames(const std::string& profileKey)
{
    KVStore scratch(true);
    std::vector<std::optional<std::string>> names;
    const int32_t count = scratch.CountElements(profileKey);
    for (int32_t i = 0; i < count; ++i) {
        const std::string where = profileKey + "[" + std::to_string(i) + "]." + kNameField;
        names.push_back(ReadOrDefault<std::optional<std::string>>(
            where, std::nullopt, [&] { return scratch.GetSectionString({profileKey, i}, kNameField, ""); }));
    }
    return names;
}

// The index of the first element of that name; -1 when there is none.
int32_t IndexOf(const std::vector<std::optional<std::string>>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int32_t>(i);
    return -1;
}

// The first element of that name, or the place where a new one is appended (the array is
// made, or replaces another value, on first use, as with the store's own lookup).
KVStore::SectionRef FindOrAddProfile(const std::string& profileKey, const std::string& name)
{
    const std::vector<std::optional<std::string>> names = ElementNames(profileKey);
    const int32_t index = IndexOf(names, name);
    return {profileKey, index >= 0 ? index : static_cast<int32_t>(names.size())};
}

} // namespace

std::string ProfileFields::GetString(const std::string& key, const std::string& def)
{
    return ReadOrDefault(key, def, [&] { return store_.GetSectionString(section_, key, def); });
}

int32_t ProfileFields::GetInt(const std::string& key, int32_t def)
{
    return ReadOrDefault(key, def, [&] { return store_.GetSectionInt(section_, key, def); });
}

double ProfileFields::GetDouble(const std::string& key, double def)
{
    return store_.GetSectionDouble(section_, key, def);
}

bool ProfileFields::GetBool(const std::string& key, bool def)
{
    return ReadOrDefault(key, def, [&] { return store_.GetSectionBool(section_, key, def); });
}

void ProfileFields::SetString(const std::string& key, const std::string& value)
{
    store_.SetSectionString(section_, key, value);
}

void ProfileFields::SetInt(const std::string& key, int32_t value)
{
    store_.SetSectionInt(section_, key, value);
}

void ProfileFields::SetDouble(const std::string& key, double value)
{
    store_.SetSectionDouble(section_, key, value);
}

void ProfileFields::SetBool(const std::string& key, bool value)
{
    store_.SetSectionBool(section_, key, value);
}

void SaveProfile(const std::string& profileKey, const std::string& name, bool wifiOffOnStart,
                 const std::function<void(ProfileFields&)>& writeFields)
{
    KVStore store(false);
    store.SetBool(kWifiOffOnStartKey, wifiOffOnStart);
    ProfileFields fields(store, FindOrAddProfile(profileKey, name));
    fields.SetString(kNameField, name);
    writeFields(fields);
    store.Save();
}

LoadedProfile LoadProfile(const std::string& profileKey, const std::string& name,
                          const std::function<void(ProfileFields&)>& readFields)
{
    // Autosave is on, as for any single read; a load sets nothing, so nothing is written and
    // the empty element a missing name adds stays in memory.
    KVStore store(true);
    LoadedProfile loaded;
    loaded.wifiOffOnStart =
        ReadOrDefault(kWifiOffOnStartKey, false, [&] { return store.GetBool(kWifiOffOnStartKey, false); });
    ProfileFields fields(store, FindOrAddProfile(profileKey, name));
    loaded.name = fields.GetString(kNameField, "");
    readFields(fields);
    return loaded;
}

std::vector<std::string> ListedProfileNames(const std::string& profileKey)
{
    const std::vector<std::optional<std::string>> names = ElementNames(profileKey);
    std::vector<std::string> listed;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (*it && **it != kAutoProfile)
            listed.push_back(**it);
    return listed;
}

void DeleteProfile(const std::string& profileKey, const std::string& name)
{
    const int32_t index = IndexOf(ElementNames(profileKey), name);
    KVStore store(false);
    store.RemoveElement(profileKey, index);
    store.Save();
}

} // namespace profiles
