#pragma once

#include "driver/CCalverin_EQ.h"
#include "driver/QuorTaskLayout.h"
#include "driver/TaskParams.h"
#include "driver/WifiConfigRecord.h"

#include <cstdint>
#include <functional>
#include <string>

// The result of a device-memory read; value counts only when code is 0.
struct MemoryReadResult {
    MountResult code = 0;
    int32_t value = 0;
};

// Controller of the edition's single-axis equatorial tracker. The tracker's axis angle and motor
// angle are the same, and its line runs at 115200 baud, set before every transaction. Its device
// memory holds the shooting program, the status, the settings and the WiFi configuration.
class CMC_Quor : public CCalverin_EQ {
public:
    CMC_Quor();
    ~CMC_Quor() override;

    // Initialises the axes; the tracker needs no home counts.
    MountResult ModelInit() override;
    double MountToMotorAngle(AXISID axis, double angle) override;
    double MotorToMountAngle(AXISID axis, double angle) override;

    // Device memory, all through axis 0. A byte access is two transactions (select, then
    // read or write); other threads' axis commands may come between them.
    MemoryReadResult ReadMemoryByte(uint16_t address);
    MountResult WriteMemoryByte(uint16_t address, uint8_t value);
    // count (0 to 4) consecutive bytes, wrapping at 65536, combined little-endian.
    MemoryReadResult ReadMemory(uint16_t address, uint32_t count);
    MountResult WriteMemory32(uint16_t address, int32_t value);

    // Shooting program. Start: waits until 32 reads 0, writes the record in device units and
    // last the kind byte. Stop: the int32 0 to 32.
    MountResult RunTask(const TaskParams& task);
    // Whether every field a run writes fits its device field on this tracker (RunTask refuses
    // a record that does not); "Read null Nullable" before a connect.
    bool FitsDeviceUnits(const TaskParams& task) const;
    MountResult StopTask();
    using CCalverin_EQ::ReadStatus;
    // Leaves the record untouched unless every read succeeds.
    MountResult ReadStatus(TaskStatus& status);
    // On a failure the fields read so far are filled, the others kept.
    MountResult ReadTaskParams(TaskParams& task);
    // Firmware 3.10 and later; "Read null Nullable" before a connect.
    bool SupportsDithering() const;
    // Upper bound of a custom tracking rate: 750 arcseconds per second, in rad/s.
    static double MaxTrackingRate();

    // Settings and triggers. Getters write their argument only on success; the setters of
    // the power and light time-outs and of auto-run commit with 1 at 384 after the value.
    MountResult SetLight(bool on);
    MountResult SetAppConnected(bool connected);
    MountResult GetWifiTimeout(uint32_t& seconds);
    MountResult SetWifiTimeout(int32_t seconds);
    MountResult GetPowerTimeout(uint32_t& seconds);
    MountResult SetPowerTimeout(int32_t seconds);
    MountResult GetLedTimeout(uint32_t& seconds);
    MountResult SetLedTimeout(int32_t seconds);
    MountResult GetAutoRunTask(bool& on);
    MountResult SetAutoRunTask(bool on);
    // The access-point name at 144, at most 32 characters, as a text to show (UTF-8; bytes
    // that are not UTF-8 read as ISO 8859-1).
    MountResult ReadDeviceName(std::string& name);
    MountResult ReadWifiConfig(WifiConfigRecord& record);
    // Waits until 128 reads 0, writes the fields the mode needs and applies them with 1 at
    // 128; a partly written record is not applied.
    MountResult WriteWifiConfig(const WifiConfigRecord& record);
    // Setting code 268 - a on axis 0.
    MountResult SwitchWifiOff(uint8_t a);
    // Both false for model byte 10; "Read null Nullable" before a connect.
    bool HasLight() const;
    bool HasAutoShutDown() const;

    // The pause between reads of a pending command byte (SleepMs unless replaced; tests
    // let a fake clock run instead).
    void SetCommandWait(std::function<void(int32_t ms)> wait);

protected:
    void LineSetup() override;

private:
    MountResult SelectAddress(uint16_t address);
    // Reads the command byte until it is 0: at most six more reads, 100 ms apart, then 4.
    MountResult WaitUntilZero(uint16_t address);
    MountResult Commit(MountResult valueWrite);
    MountResult ReadTimeout(uint16_t address, uint32_t& seconds);
    // A text field into text (room for maxChars + 1): up to its NUL or its maximum.
    MountResult ReadText(const WifiTextField& field, char* text);
    MountResult WriteText(const WifiTextField& field, const char* text);
    QuorTaskUnits TaskUnits() const;

    std::function<void(int32_t ms)> commandWait_;
};
