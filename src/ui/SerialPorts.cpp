#include "ui/SerialPorts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace ui {

namespace {

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Orders names as a person would: runs of digits compare by their value.
bool NaturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const size_t runA = std::find_if_not(a.begin() + i, a.end(), IsDigit) - a.begin();
            const size_t runB = std::find_if_not(b.begin() + j, b.end(), IsDigit) - b.begin();
            const std::string numberA = a.substr(i, runA - i);
            const std::string numberB = b.substr(j, runB - j);
            const std::string valueA = numberA.substr(std::min(numberA.find_first_not_of('0'), numberA.size()));
            const std::string valueB = numberB.substr(std::min(numberB.find_first_not_of('0'), numberB.size()));
            if (valueA.size() != valueB.size())
                return valueA.size() < valueB.size();
            if (valueA != valueB)
                return valueA < valueB;
            i = runA;
            j = runB;
        } else if (a[i] != b[j]) {
            return a[i] < b[j];
        } else {
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

// A name inside the device folder: relative, and no part of it empty, "." or "..".
bool IsPlainDeviceName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    std::istringstream parts(name + '/');
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..")
            return false;
    return true;
}

// Whether a tty driver of the kernel's list serves the device number. A line of the list
// reads "name node major minors type", minors a number or a range "first-last".
bool TtyDriverServes(dev_t device)
{
    std::ifstream drivers("/proc/tty/drivers");
    std::string line;
    while (std::getline(drivers, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string node;
        unsigned major = 0;
        std::string minors;
        if (!(fields >> name >> node >> major >> minors) || major != ::major(device))
            continue;
        unsigned first = 0;
        unsigned last = 0;
        const int read = std::sscanf(minors.c_str(), "%u-%u", &first, &last);
        if (read == 1)
            last = first;
        if (read >= 1 && ::minor(device) >= first && ::minor(device) <= last)
            return true;
    }
    return false;
}

} // namespace

SerialPorts::SerialPorts(std::filesystem::path classFolder, std::filesystem::path deviceFolder)
    : classFolder_(std::move(classFolder)), deviceFolder_(std::move(deviceFolder))
{
}

bool SerialPorts::List(std::vector<std::string>& names) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(classFolder_, error);
    if (error)
        return false;

    std::vector<std::string> found;
    for (const fs::directory_entry& entry : entries) {
        std::error_code linkError;
        // exists() follows the link: a driver link that points nowhere serves nothing.
        if (fs::exists(entry.path() / "device" / "driver", linkError))
            found.push_back(entry.path().filename().string());
    }

    std::sort(found.begin(), found.end(), NaturalLess);
    names = std::move(found);
    return true;
}

bool SerialPorts::Present(const std::string& name) const
{
    if (!IsPlainDeviceName(name))
        return false;
    struct stat node {};
    return ::stat((deviceFolder_ / name).c_str(), &node) == 0 && S_ISCHR(node.st_mode) && TtyDriverServes(node.st_rdev);
}

} // namespace ui
