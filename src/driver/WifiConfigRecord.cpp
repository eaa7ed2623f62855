/*
 * Wipes the record's texts in a way the compiler may not drop, and sizes a text for its device
 * field.
 */
#include "driver/WifiConfigRecord.h"

#include <cstring>

void WifiConfigRecord::Clear()
{
    explicit_bzero(apName, sizeof apName);
    explicit_bzero(apPassword, sizeof apPassword);
    explicit_bzero(staName, sizeof staName);
    explicit_bzero(staPassword, sizeof staPassword);
    explicit_bzero(staFixedIp, sizeof staFixedIp);
}

uint32_t TextFieldWriteLength(const char* text, const WifiTextField& field)
{
    const uint32_t length = static_cast<uint32_t>(strnlen(text, field.maxChars));
    // A 5-character name in a 32-character field takes 6 bytes with its NUL; 32 or more characters
    // take 32, with no NUL.
    return length < field.maxChars ? length + 1 : field.maxChars;
}
