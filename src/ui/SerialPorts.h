#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ui {

// The serial devices of this machine: the entries of the kernel's tty class that a driver
// serves (they have a "device/driver" link), named as they appear under /dev ("ttyUSB0").
// Virtual terminals and pseudo-terminals have no driver link and are left out.
class SerialPorts {
public:
    // The class folder to read; tests hand a folder of their own.
    explicit SerialPorts(std::filesystem::path classFolder = "/sys/class/tty");

    // The device names in natural order ("ttyS2" before "ttyS10"); false, with names
    // untouched, when the class folder cannot be read.
    bool List(std::vector<std::string>& names) const;

private:
    std::filesystem::path classFolder_;
};

} // namespace ui
