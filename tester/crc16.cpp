/*
 * Computes a CRC byte by byte, without a lookup table.
 */
#include "tester/crc16.h"

namespace {
uint16_t g_crc = 0xFFFF;
}

uint16_t Crc16Ccitt(uint16_t crc, const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        uint8_t x = static_cast<uint8_t>((crc >> 8) ^ p[i]);
        x = static_cast<uint8_t>(x ^ (x >> 4));
        // Shifts by 12, 5 and 0 apply 0x1021; from 0xFFFF, byte 0x31 gives 0xC782.
        crc = static_cast<uint16_t>((crc << 8) ^ (x << 12) ^ (x << 5) ^ x);
    }
    return crc;
}

void Crc16CcittReset()
{
    g_crc = 0xFFFF;
}

uint16_t Crc16CcittUpdate(const void* bytes, size_t count)
{
    // Continues from the previous call's value until a reset.
    g_crc = Crc16Ccitt(g_crc, bytes, count);
    return g_crc;
}
