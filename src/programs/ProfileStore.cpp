#include "programs/ProfileStore.h"

namespace profiles {

namespace {

constexpr const char* kNameField = "name";

} // namespace

std::string ProfileFields::GetString(const std::string& key, const std::string& def)
{
    return store_.GetSectionString(section_, key, def);
}

int32_t ProfileFields::GetInt(const std::string& key, int32_t def)
{
    return store_.GetSectionInt(section_, key, def);
}

double ProfileFields::GetDouble(const std::string& key, double def)
{
    return store_.GetSectionDouble(section_, key, def);
}

bool ProfileFields::GetBool(const std::string& key, bool def)
{
    return store_.GetSectionBool(section_, key, def);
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
    ProfileFields fields(store, store.FindOrAddSection(profileKey, kNameField, name));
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
    loaded.wifiOffOnStart = store.GetBool(kWifiOffOnStartKey, false);
    ProfileFields fields(store, store.FindOrAddSection(profileKey, kNameField, name));
    loaded.name = fields.GetString(kNameField, "");
    readFields(fields);
    return loaded;
}

std::vector<std::string> ListedProfileNames(const std::string& profileKey)
{
    const std::vector<std::string> names = KVStore(true).GetAllFieldValues(profileKey, kNameField);
    std::vector<std::string> listed;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        if (*it != kAutoProfile)
            listed.push_back(*it);
    return listed;
}

void DeleteProfile(const std::string& profileKey, const std::string& name)
{
    KVStore store(false);
    store.RemoveElement(profileKey, store.FindIndex(profileKey, kNameField, name));
    store.Save();
}

} // namespace profiles
