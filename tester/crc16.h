#pragma once
// CRC-16/CCITT-FALSE of the tester's frames: polynomial 0x1021, start 0xFFFF, no reflection,
// no final XOR.

#include <cstddef>
#include <cstdint>

// The link keeps one running value for the whole program; exchanges never overlap, so it
// needs no lock. Reset sets it to 0xFFFF; Update folds bytes into it and returns it.
void Crc16CcittReset();
uint16_t Crc16CcittUpdate(const void* bytes, size_t count);

// The same fold on a value of the caller's own, for code that runs beside the link on
// another thread (the tester simulator) and must not touch the shared running value.
uint16_t Crc16Ccitt(uint16_t crc, const void* bytes, size_t count);
