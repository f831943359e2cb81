/*
 * Table-driven AES for 128, 192 and 256-bit keys, on single blocks and CBC chains. Constructing an
 * object makes sure the process-wide tables exist; SetKey then expands the key into one schedule
 * per direction, and both directions run through the same round template. SetKey must have
 * succeeded before a block is processed, and SetIV must come before the first CBC call. The CBC
 * methods keep the chaining value in m_iv, so successive calls continue one chain, and a new
 * message or a change of direction needs SetIV again.
 */
#include "crypto/aes.h"
#include "crypto/bytes.h"

#include <cstring>
#include <mutex>

namespace {

using crypto_bytes::LoadBigEndian;
using crypto_bytes::StoreBigEndian;

// Computed at run time from the field arithmetic rather than typed in, once per process.
struct Tables {
    uint8_t forwardSbox[256];
    uint8_t reverseSbox[256];
    uint32_t roundConstants[10];
    // Table t holds table 0's words rotated right by t bytes, one table for each byte position in
    // a column.
    uint32_t forward[4][256];
    uint32_t reverse[4][256];
    // reverse[i][forwardSbox[b]]: InvMixColumns of a round-key word in four lookups.
    uint32_t keySchedule[4][256];
};

// Written only inside the call_once of EnsureTables, then read without a lock.
Tables g_tables;

inline uint32_t RotateRightByte(uint32_t x) { return (x >> 8) | (x << 24); }
inline uint8_t Byte(uint32_t x, int shift) { return static_cast<uint8_t>(x >> shift); }

inline uint32_t SubWord(uint32_t w)
{
    const uint8_t* s = g_tables.forwardSbox;
    return (uint32_t(s[Byte(w, 24)]) << 24) | (uint32_t(s[Byte(w, 16)]) << 16) |
           (uint32_t(s[Byte(w, 8)]) << 8) | s[Byte(w, 0)];
}

inline void XorBlock(uint8_t* target, const uint8_t* source)
{
    for (int i = 0; i < 16; ++i)
        target[i] ^= source[i];
}

}  // namespace

void AES::GenerateTables()
{
    // Powers and logarithms of the generator 3 in GF(2^8).
    int power[255];
    int logarithm[256] = {};
    for (int i = 0, x = 1; i < 255; ++i) {
        power[i] = x;
        logarithm[x] = i;
        // Multiplies x by 3 as x ^ 2x, reduced by 0x11b when the doubling overflows: 0x80 becomes
        // 0x80 ^ 0x100 ^ 0x11b = 0x9b.
        x ^= (x << 1) ^ ((x & 0x80) ? 0x11b : 0);
    }
    // Multiplies by adding logarithms modulo 255; zero has no logarithm and is handled apart.
    auto times = [&](int x, int y) {
        return (x && y) ? power[(logarithm[x] + logarithm[y]) % 255] : 0;
    };

    // Doubles from 1 up to 0x80, after which the reduction gives 0x1b and 0x36.
    for (int i = 0, x = 1; i < 10; ++i) {
        g_tables.roundConstants[i] = uint32_t(x) << 24;
        x = ((x << 1) ^ ((x & 0x80) ? 0x1b : 0)) & 0xff;
    }

    // Zero has no inverse, so its entry is set by hand and the loop starts at 1.
    g_tables.forwardSbox[0] = 0x63;
    g_tables.reverseSbox[0x63] = 0;
    for (int b = 1; b < 256; ++b) {
        // The modulo matters for b = 1: its logarithm is 0, and index 255 would lie past the end
        // of power.
        int inverse = power[(255 - logarithm[b]) % 255];
        int s = inverse;
        // XORs the inverse with its four left rotations. For b = 1: 1 ^ 2 ^ 4 ^ 8 ^ 0x10 = 0x1f,
        // then ^ 0x63 gives 0x7c.
        for (int r = 0; r < 4; ++r) {
            inverse = ((inverse << 1) | (inverse >> 7)) & 0xff;
            s ^= inverse;
        }
        s ^= 0x63;
        g_tables.forwardSbox[b] = static_cast<uint8_t>(s);
        g_tables.reverseSbox[s] = static_cast<uint8_t>(b);
    }

    for (int b = 0; b < 256; ++b) {
        const int s = g_tables.forwardSbox[b];
        // SubBytes and MixColumns in one word: b = 0 has s = 0x63, giving 0xc66363a5.
        uint32_t word = (uint32_t(times(2, s)) << 24) | (uint32_t(s) << 16) |
                        (uint32_t(s) << 8) | uint32_t(times(3, s));
        for (int t = 0; t < 4; ++t, word = RotateRightByte(word))
            g_tables.forward[t][b] = word;

        const int r = g_tables.reverseSbox[b];
        word = (uint32_t(times(0x0e, r)) << 24) | (uint32_t(times(0x09, r)) << 16) |
               (uint32_t(times(0x0d, r)) << 8) | uint32_t(times(0x0b, r));
        for (int t = 0; t < 4; ++t, word = RotateRightByte(word))
            g_tables.reverse[t][b] = word;
    }
}

void AES::EnsureTables()
{
    // Built once before the first object is used; rebuilding them per object would give the
    // same values but race with other objects reading them.
    static std::once_flag once;
    std::call_once(once, [] {
        GenerateTables();
        // Needs the finished tables; forwardSbox cancels the inverse S-box built into reverse.
        for (int t = 0; t < 4; ++t)
            for (int b = 0; b < 256; ++b)
                g_tables.keySchedule[t][b] = g_tables.reverse[t][g_tables.forwardSbox[b]];
    });
}

AES::AES()
{
    EnsureTables();
}

int AES::SetKey(const uint8_t* key, int bits)
{
    int rounds;
    switch (bits) {
    case 128: rounds = 10; break;
    case 192: rounds = 12; break;
    case 256: rounds = 14; break;
    // Returns before anything is stored, so a key set earlier stays in force.
    default: return 0;
    }
    m_rounds = rounds;

    const int keyWords = bits / 32;
    const int totalWords = 4 * (rounds + 1);
    uint32_t* rk = m_encKeys;
    for (int i = 0; i < keyWords; ++i)
        rk[i] = LoadBigEndian(key + 4 * i);
    for (int i = keyWords; i < totalWords; ++i) {
        uint32_t temp = rk[i - 1];
        // The first word of each key-length group is rotated, substituted and given a round
        // constant; with 128 bits the last such word, i = 40, uses index 9. Only 256-bit keys also
        // substitute the middle word of each group.
        if (i % keyWords == 0)
            temp = SubWord((temp << 8) | (temp >> 24)) ^ g_tables.roundConstants[i / keyWords - 1];
        else if (keyWords > 6 && i % keyWords == 4)
            temp = SubWord(temp);
        rk[i] = rk[i - keyWords] ^ temp;
    }

    // Equivalent inverse cipher: round keys in reverse order, the inner ones through
    // InvMixColumns.
    uint32_t* dk = m_decKeys;
    // The first and last round keys are just swapped in position, without InvMixColumns.
    for (int j = 0; j < 4; ++j)
        dk[j] = rk[4 * rounds + j];
    for (int round = rounds - 1; round >= 1; --round) {
        dk += 4;
        for (int j = 0; j < 4; ++j) {
            const uint32_t w = rk[4 * round + j];
            dk[j] = g_tables.keySchedule[0][Byte(w, 24)] ^ g_tables.keySchedule[1][Byte(w, 16)] ^
                    g_tables.keySchedule[2][Byte(w, 8)] ^ g_tables.keySchedule[3][Byte(w, 0)];
        }
    }
    dk += 4;
    for (int j = 0; j < 4; ++j)
        dk[j] = rk[j];
    return 1;
}

void AES::SetIV(const uint8_t iv[16])
{
    std::memcpy(m_iv, iv, 16);
}

namespace {

// The table rounds of both directions. Encryption takes column j's bytes from the state words
// j, j+1, j+2, j+3 (ShiftRows); the equivalent inverse cipher from j, j-1, j-2, j-3.
template <int kStep>
void CipherBlock(const uint32_t (&T)[4][256], const uint8_t* S, const uint32_t* rk, int rounds,
                 const uint8_t input[16], uint8_t output[16])
{
    uint32_t s[4], t[4];
    // The whole input is loaded before any output is written, so both may be the same buffer.
    for (int j = 0; j < 4; ++j)
        s[j] = LoadBigEndian(input + 4 * j) ^ rk[j];

    for (int round = 1; round < rounds; ++round) {
        rk += 4;
        for (int j = 0; j < 4; ++j)
            t[j] = T[0][Byte(s[j], 24)] ^ T[1][Byte(s[(j + kStep) & 3], 16)] ^
                   T[2][Byte(s[(j + 2 * kStep) & 3], 8)] ^ T[3][Byte(s[(j + 3 * kStep) & 3], 0)] ^
                   rk[j];
        // The new columns are gathered in t first because each one reads all four old columns.
        for (int j = 0; j < 4; ++j)
            s[j] = t[j];
    }

    // The last round has no MixColumns, so it uses the plain S-box instead of the combined tables.
    rk += 4;
    for (int j = 0; j < 4; ++j) {
        const uint32_t word = (uint32_t(S[Byte(s[j], 24)]) << 24) |
                              (uint32_t(S[Byte(s[(j + kStep) & 3], 16)]) << 16) |
                              (uint32_t(S[Byte(s[(j + 2 * kStep) & 3], 8)]) << 8) |
                              uint32_t(S[Byte(s[(j + 3 * kStep) & 3], 0)]);
        StoreBigEndian(word ^ rk[j], output + 4 * j);
    }
}

}  // namespace

void AES::EncryptBlock(const uint8_t input[16], uint8_t output[16]) const
{
    CipherBlock<1>(g_tables.forward, g_tables.forwardSbox, m_encKeys, m_rounds, input, output);
}

void AES::DecryptBlock(const uint8_t input[16], uint8_t output[16]) const
{
    // A step of 3 is -1 modulo 4, which gives the inverse row shift.
    CipherBlock<3>(g_tables.reverse, g_tables.reverseSbox, m_decKeys, m_rounds, input, output);
}

void AES::EncryptCBC(const uint8_t* input, uint8_t* output, size_t length)
{
    // Whole blocks only: a trailing partial block is left alone rather than read past.
    for (; length >= 16; length -= 16, input += 16, output += 16) {
        // m_iv doubles as the work buffer: previous ciphertext XOR plaintext goes in, and the new
        // ciphertext replaces it.
        XorBlock(m_iv, input);
        EncryptBlock(m_iv, output);
        std::memcpy(m_iv, output, 16);
    }
}

void AES::DecryptCBC(const uint8_t* input, uint8_t* output, size_t length)
{
    for (; length >= 16; length -= 16, input += 16, output += 16) {
        uint8_t cipherBlock[16];
        std::memcpy(cipherBlock, input, 16);  // before output, which may be input, is written
        DecryptBlock(cipherBlock, output);
        // m_iv still holds the previous ciphertext block here, so it may be replaced only
        // afterwards.
        XorBlock(output, m_iv);
        std::memcpy(m_iv, cipherBlock, 16);
    }
}
