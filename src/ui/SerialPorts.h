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
    // The class folder to read and the folder of the device nodes; tests hand folders of
    // their own.
    explicit SerialPorts(std::filesystem::path classFolder = "/sys/class/tty",
                         std::filesystem::path deviceFolder = "/dev");

    // The device names in natural order ("ttyS2" before "ttyS10"); false, with names
    // untouched, when the class folder cannot be read.
    bool List(std::vector<std::string>& names) const;

    // Whether a port of that name ("ttyUSB0", "pts/3") is present although it may not be
    // listed: its node under the device folder exists and is a terminal, a character device
    // that one of the kernel's tty drivers serves. Told from the node's number, without
    // opening it, so no line is touched and a port held open (ours included) still counts.
    bool Present(const std::string& name) const;

private:
    std::filesystem::path classFolder_;
    std::filesystem::path deviceFolder_;
};

} // namespace ui
