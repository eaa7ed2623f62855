#pragma once

// A tty class folder laid out as the kernel does, for the serial port list: each entry a
// folder, a served device with a "device" folder holding a "driver" link to its driver.

#include <filesystem>
#include <random>
#include <string>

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
