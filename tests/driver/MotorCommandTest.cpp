/*
 * Checks the text frames MotorCommand builds: a colon, the command letter, '1' for axis 0 or '2'
 * for any other axis, the payload as hexadecimal text, and a carriage return.
 */
#include "driver/MotorCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const ByteVector& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(MotorCommand, FramesEachCommandFamily)
{
    struct Case {
        MotorCommand command;
        const char* frame;
    };
    // HexU24 writes the low three bytes low byte first, so 1 becomes 010000 and 0x800000 becomes
    // 000080. MakeW and MakeQ put the sub-command byte first, padded to three bytes, while MakeX0
    // and MakeX5 append four data bytes high byte first.
    const Case cases[] = {
        {MotorCommand(0, 'j'), ":j1\r"},
        {MotorCommand(1, 'f'), ":f2\r"},
        {MotorCommand(5, 'e'), ":e2\r"},                          // any axis but 0 is the second
        {MotorCommand(0, 'G', ByteVector{'1', '0'}), ":G110\r"},  // character payload
        {MotorCommand(0, 'I', HexU24(1)), ":I1010000\r"},         // 3-byte payload, LSB first
        {MotorCommand(1, 'E', HexU24(0x800000)), ":E2000080\r"},
        {MotorCommand(0, 'E', HexU24(-1)), ":E1FFFFFF\r"},        // two's complement, low 3 bytes
        {MotorCommand(0, 'H', HexU24(0x1234567)), ":H1674523\r"}, // higher bytes are lost
        {MotorCommand(0, 'C', IntToHexLE(384, 2)), ":C18001\r"},  // 2-byte address
        {MotorCommand(0, 'V', IntToHexLE(128, 1)), ":V180\r"},
        {MotorCommand::MakeW(1, 4), ":W2040000\r"},
        {MotorCommand::MakeQ(0, 1), ":q1010000\r"},
        {MotorCommand::MakeX(0, 0x0A, ByteVector{'A', 'B'}), ":X10AAB\r"},
        {MotorCommand::MakeX0(0, 0x20), ":X10000000020\r"},      // big-endian data
        {MotorCommand::MakeX5(0, 8), ":X10500000008\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.command.Frame()), c.frame);
}

}  // namespace
