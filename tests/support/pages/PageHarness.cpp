#include "support/pages/PageHarness.h"

#include "foundation/KVStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <stdexcept>

namespace pages {

bool WaitUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void ProcessEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

TempProgramFolder::TempProgramFolder() : previousSettingsName_(KVStore::DefaultFileName)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tracker-page-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("Cannot make a temporary program folder");
    path_ = pattern;
    // An absolute name stands as it is: the settings live in this folder, not beside the
    // test executable.
    KVStore::DefaultFileName = SettingsPath();
}

TempProgramFolder::~TempProgramFolder()
{
    KVStore::DefaultFileName = previousSettingsName_;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace pages
