#include <gtest/gtest.h>
#include <string>

#include "tester/crc16.h"

TEST(Crc16, CheckValueAndEmptyInput)
{
    const std::string digits = "123456789";
    Crc16CcittReset();
    EXPECT_EQ(0x29B1, Crc16CcittUpdate(digits.data(), digits.size()));
    Crc16CcittReset();
    EXPECT_EQ(0xFFFF, Crc16CcittUpdate(nullptr, 0));
    EXPECT_EQ(0x29B1, Crc16Ccitt(0xFFFF, digits.data(), digits.size()));
}

TEST(Crc16, RunningValueCarriesAcrossUpdatesUntilReset)
{
    Crc16CcittReset();
    Crc16CcittUpdate("1234", 4);
    EXPECT_EQ(0x29B1, Crc16CcittUpdate("56789", 5));
    // Without a reset the next update goes on from there instead of starting again.
    EXPECT_NE(0x29B1, Crc16CcittUpdate("123456789", 9));
    Crc16CcittReset();
    EXPECT_EQ(0x29B1, Crc16CcittUpdate("123456789", 9));
}

TEST(Crc16, CommandFrameOfIdentification)
{
    // "FAR" ETB "001" ETB "ID": the CRC the tester expects in the identification request.
    const std::string fields("FAR\x17" "001\x17" "ID");
    EXPECT_EQ(0x3E43, Crc16Ccitt(0xFFFF, fields.data(), fields.size()));
}
