#include "ui/SerialPorts.h"

#include <algorithm>
#include <cctype>
#include <system_error>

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

} // namespace

SerialPorts::SerialPorts(std::filesystem::path classFolder) : classFolder_(std::move(classFolder)) {}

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

} // namespace ui
