#pragma once

#include "foundation/ByteVector.h"

#include <cstdint>

// The 3-byte integer payload of a value: six upper-case hex digits, least significant byte first.
ByteVector HexU24(int32_t value);

// One request of the controller protocol: ":" + letter + axis digit + payload + carriage return.
struct MotorCommand {
    int32_t axis = 0;   // 0 for the first axis; any other value addresses the second
    char letter = 0;
    ByteVector payload; // ASCII characters after the axis digit

    MotorCommand() = default;
    MotorCommand(int32_t axis, char letter, ByteVector payload = {});

    // The request bytes as they go on the wire.
    ByteVector Frame() const;

    static MotorCommand MakeW(int32_t axis, int32_t value);
    static MotorCommand MakeQ(int32_t axis, int32_t value);
    // Extended command: the sub-command as two hex digits, then the data.
    static MotorCommand MakeX(int32_t axis, uint8_t subCommand, const ByteVector& data);
    // Extended sub-command 0 with a 4-byte big-endian value.
    static MotorCommand MakeX0(int32_t axis, int32_t value);
    // Extended sub-command 5 with a 4-byte big-endian value.
    static MotorCommand MakeX5(int32_t axis, int32_t value);
};
