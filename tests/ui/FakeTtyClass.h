#pragma once

// A tty class folder laid out as the kernel does, for the serial port list: each entry a
// folder, a served device with a "device" folder holding a "driver" link to its driver; and a
// device folder whose nodes are links to real ones. A pseudo-terminal stands for a port
// without a driver of its own.

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

class FakeTtyClass {
public:
    FakeTtyClass()
        : root_(std::filesystem::temp_directory_path() / ("fake-sys-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(root_ / "class" / "tty");
        std::filesystem::create_directories(root_ / "drivers" / "serial");
    }

    ~FakeTtyClass() { std::filesystem::remove_all(root_); }
    FakeTtyClass(const FakeTtyClass&) = delete;
    FakeTtyClass& operator=(const FakeTtyClass&) = delete;

    std::filesystem::path ClassFolder() const { return root_ / "class" / "tty"; }
    std::filesystem::path DeviceFolder() const { return root_ / "dev"; }

    // A node of the device folder that stands for the real file at target.
    void Node(const std::string& name, const std::filesystem::path& target)
    {
        std::filesystem::create_directories((DeviceFolder() / name).parent_path());
        std::filesystem::create_symlink(target, DeviceFolder() / name);
    }

    void Served(const std::string& name)
    {
        std::filesystem::create_directories(ClassFolder() / name / "device");
        std::filesystem::create_directory_symlink(root_ / "drivers" / "serial", ClassFolder() / name / "device" / "driver");
    }

    void WithoutDevice(const std::string& name) { std::filesystem::create_directories(ClassFolder() / name); }

    void WithoutDriver(const std::string& name) { std::filesystem::create_directories(ClassFolder() / name / "device"); }

    void BrokenDriverLink(const std::string& name)
    {
        std::filesystem::create_directories(ClassFolder() / name / "device");
        std::filesystem::create_directory_symlink(root_ / "nowhere", ClassFolder() / name / "device" / "driver");
    }

private:
    std::filesystem::path root_;
};

// A pseudo-terminal held open while the object lives; its terminal end is Path().
class PseudoTerminal {
public:
    PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        const char* name = master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0 ? ::ptsname(master_) : nullptr;
        if (name == nullptr)
            throw std::runtime_error("no pseudo-terminal");
        path_ = name;
    }
    ~PseudoTerminal() { ::close(master_); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    int master_;
    std::filesystem::path path_;
};
