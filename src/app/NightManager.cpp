#include "NightManager.h"

#include "StyleSwitch.h"

#include "astro/SunVisibility.h"
#include "foundation/KVStore.h"
#include "foundation/Translate.h"

namespace app {

namespace {

constexpr const char* kNightModeKey = "night_mode";

} // namespace

bool IsNightDue(int32_t mode, const std::function<bool()>& sunUp)
{
    switch (mode) {
    case NightOff:
        return false;
    case NightAuto:
        return !sunUp();
    default:
        return true;
    }
}

void NightManager::Init()
{
    Evaluate();
}

void NightManager::Refresh()
{
    Evaluate();
}

void NightManager::SetMode(int mode)
{
    // Compared as unsigned, so -1 (no selection) is out of range as well.
    const int32_t stored = static_cast<unsigned>(mode) <= NightAuto ? mode : NightOff;
    KVStore::StoreInt(kNightModeKey, stored);
    Evaluate();
}

int NightManager::GetMode() const
{
    return KVStore::LoadInt(kNightModeKey, NightAuto);
}

void NightManager::SetNight(bool value)
{
    if (value == night)
        return;
    // The flag first: the panels painted while the style is applied read it.
    night = value;
    SwitchStyle(night ? ui::Style::Night : ui::Style::Day);
}

void NightManager::FillModeNames(std::vector<std::string>& list) const
{
    list = {Translate("Off"), Translate("On"), Translate("Auto")};
}

void NightManager::Evaluate()
{
    SetNight(IsNightDue(GetMode(), IsSunUp));
}

NightManager& GetNightManager()
{
    static NightManager* manager = new NightManager();
    return *manager;
}

} // namespace app
