/*
 * Builds the controller's request frames. Each MotorCommand holds an axis, a command letter and an
 * ASCII payload. Frame wraps them as ":" + letter + axis digit + payload + CR, and the Make
 * helpers encode their integer payloads as hex text.
 */
#include "driver/MotorCommand.h"

#include <utility>

ByteVector HexU24(int32_t value)
{
    return IntToHexLE(value, 3);
}

MotorCommand::MotorCommand(int32_t axis, char letter, ByteVector payload)
    : axis(axis), letter(letter), payload(std::move(payload))
{
}

ByteVector MotorCommand::Frame() const
{
    ByteVector frame;
    // The frame adds four bytes: the colon, the letter, the axis digit and the carriage return.
    frame.reserve(payload.size() + 4);
    frame.push_back(':');
    frame.push_back(letter);
    frame.push_back(axis == 0 ? '1' : '2');
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back('\r');
    return frame;
}

MotorCommand MotorCommand::MakeW(int32_t axis, int32_t value)
{
    // Example: MakeW(0, 1) frames as ":W1010000" plus CR, with the payload least significant byte
    // first.
    return MotorCommand(axis, 'W', HexU24(value));
}

MotorCommand MotorCommand::MakeQ(int32_t axis, int32_t value)
{
    return MotorCommand(axis, 'q', HexU24(value));
}

MotorCommand MotorCommand::MakeX(int32_t axis, uint8_t subCommand, const ByteVector& data)
{
    ByteVector payload = IntToHexLE(subCommand, 1);
    payload.insert(payload.end(), data.begin(), data.end());
    return MotorCommand(axis, 'X', std::move(payload));
}

MotorCommand MotorCommand::MakeX0(int32_t axis, int32_t value)
{
    // Unlike the 'W' and 'q' payloads, the value here is big-endian, 8 hex digits after the
    // sub-command.
    return MakeX(axis, 0, IntToHexBE(value, 4));
}

MotorCommand MotorCommand::MakeX5(int32_t axis, int32_t value)
{
    return MakeX(axis, 5, IntToHexBE(value, 4));
}
