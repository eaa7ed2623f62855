/*
 * Checks TextFieldWriteLength, which counts a text's characters plus its NUL terminator but never
 * more than the field's size. It also checks the record itself: its destructor wipes the stored
 * texts, and a new record starts with fixed defaults.
 */
#include "driver/WifiConfigRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

namespace {

TEST(WifiConfigRecordTest, TextFieldLengthIncludesTheNulUnlessTheTextFillsTheField)
{
    struct Case {
        std::string text;
        WifiTextField field;
        uint32_t expected;
    };
    // For example, ten digits in the AP password field give 10 + 1 = 11, while 63 characters
    // already fill the STA password field and give 63 without the NUL.
    const Case cases[] = {
        {"", kApPasswordField, 1},
        {"0123456789", kApPasswordField, 11},
        {std::string(62, 'p'), kStaPasswordField, 63},
        {std::string(63, 'p'), kStaPasswordField, 63},
        {std::string(31, 'n'), kApNameField, 32},
        {std::string(32, 'n'), kStaNameField, 32},
        {"192.168.100.200", kStaFixedIpField, 15},
        {"10.0.0.2", kStaFixedIpField, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextFieldWriteLength(c.text.c_str(), c.field), c.expected) << c.text.size();
}

TEST(WifiConfigRecordTest, TextWithoutNulStopsAtTheFieldMaximum)
{
    WifiConfigRecord record;
    std::memset(record.staFixedIp, '9', sizeof record.staFixedIp); // no terminator at all
    // Without a terminator the count stops at the field's 15 bytes instead of reading past the
    // field.
    EXPECT_EQ(TextFieldWriteLength(record.staFixedIp, kStaFixedIpField), 15u);
}

TEST(WifiConfigRecordTest, DroppedRecordLeavesNoSecretBehind)
{
    // Constructing the record in a local buffer lets the test read the bytes the destructor leaves
    // behind; neither a password text nor the station name may remain there.
    alignas(WifiConfigRecord) unsigned char storage[sizeof(WifiConfigRecord)];
    auto* record = new (storage) WifiConfigRecord;
    std::strcpy(record->apPassword, "ap-secret-42");
    std::strcpy(record->staPassword, "sta-secret-42");
    std::strcpy(record->staName, "home");
    record->~WifiConfigRecord();
    const std::string bytes(reinterpret_cast<const char*>(storage), sizeof storage);
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    EXPECT_EQ(bytes.find("home"), std::string::npos);
}

TEST(WifiConfigRecordTest, StartsAsAnOpenAccessPointWithEmptyTexts)
{
    const WifiConfigRecord record;
    EXPECT_EQ(record.mode, 2);
    EXPECT_EQ(record.apSecurity, 0);
    EXPECT_EQ(record.reserved, 0);
    EXPECT_STREQ(record.apName, "");
    EXPECT_STREQ(record.staFixedIp, "");
}

} // namespace
