/*
 * Computes SHA-256 incrementally. Update counts the bytes, completes a partly filled buffer first,
 * hands whole blocks straight from the caller's data to Transform and keeps the rest for the next
 * call. Transform mixes one 64-byte block into m_state. Final feeds the padding and the message
 * length through Update as well, so the last block takes the same path as the data, and then
 * writes out the state.
 */
#include "crypto/sha256.h"
#include "crypto/bytes.h"

#include <cstring>
#include <mbedtls/platform_util.h>

#include "platform/codepage.h"

namespace {

using crypto_bytes::LoadBigEndian;
using crypto_bytes::StoreBigEndian;

const uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be 1 to 31, since a shift by 32 is undefined; the callers here use 2 to 25.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline uint32_t BigSigma0(uint32_t x) { return Rotr(x, 2) ^ Rotr(x, 13) ^ Rotr(x, 22); }
inline uint32_t BigSigma1(uint32_t x) { return Rotr(x, 6) ^ Rotr(x, 11) ^ Rotr(x, 25); }
inline uint32_t SmallSigma0(uint32_t x) { return Rotr(x, 7) ^ Rotr(x, 18) ^ (x >> 3); }
inline uint32_t SmallSigma1(uint32_t x) { return Rotr(x, 17) ^ Rotr(x, 19) ^ (x >> 10); }
// Takes each bit from y where x has a 1 and from z where x has a 0, without a separate NOT.
inline uint32_t Choose(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
// Each result bit is the value that at least two of the three inputs have.
inline uint32_t Majority(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (z & (x | y)); }

}  // namespace

SHA256::SHA256()
    : m_countLow(0),
      m_countHigh(0),
      m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
              0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19},
      m_buffer{}
{
}

SHA256::~SHA256() = default;

void SHA256::Transform(const uint8_t block[64])
{
    // Sixteen words are enough because the schedule never looks back further than 16 rounds.
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBigEndian(block + 4 * i);

    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];

    // The schedule lives in a rolling window of 16 words; the working variables rotate by
    // renaming, eight rounds per step, so nothing is moved between rounds.
#define SHA256_ROUND(a, b, c, d, e, f, g, h, i, word)                       \
    do {                                                                    \
        const uint32_t t1 = h + BigSigma1(e) + Choose(e, f, g) + kRoundConstants[i] + (word); \
        d += t1;                                                            \
        h = t1 + BigSigma0(a) + Majority(a, b, c);                          \
    } while (0)
// Slot i & 15 still holds word i - 16, so += completes the sum and overwrites it. For i = 16, w[0]
// gains terms from w[14], w[9] and w[1]. The macro changes w, so it must be evaluated exactly once
// per round and in ascending order.
#define SHA256_EXPAND(i)                                                    \
    (w[(i) & 15] += SmallSigma1(w[((i) - 2) & 15]) + w[((i) - 7) & 15] +    \
                    SmallSigma0(w[((i) - 15) & 15]))
// Each line shifts the names by one place, so after eight rounds every variable is back in its own
// role and the next group can start with a again. The macro expands to several statements and
// needs braces when used as a loop body.
#define SHA256_EIGHT(i, WORD)                              \
    SHA256_ROUND(a, b, c, d, e, f, g, h, (i) + 0, WORD((i) + 0)); \
    SHA256_ROUND(h, a, b, c, d, e, f, g, (i) + 1, WORD((i) + 1)); \
    SHA256_ROUND(g, h, a, b, c, d, e, f, (i) + 2, WORD((i) + 2)); \
    SHA256_ROUND(f, g, h, a, b, c, d, e, (i) + 3, WORD((i) + 3)); \
    SHA256_ROUND(e, f, g, h, a, b, c, d, (i) + 4, WORD((i) + 4)); \
    SHA256_ROUND(d, e, f, g, h, a, b, c, (i) + 5, WORD((i) + 5)); \
    SHA256_ROUND(c, d, e, f, g, h, a, b, (i) + 6, WORD((i) + 6)); \
    SHA256_ROUND(b, c, d, e, f, g, h, a, (i) + 7, WORD((i) + 7))
#define SHA256_LOADED(i) w[(i) & 15]

    SHA256_EIGHT(0, SHA256_LOADED);
    SHA256_EIGHT(8, SHA256_LOADED);
    // Three passes of 16 rounds add 48 to the 16 above, 64 in all.
    for (int i = 16; i < 64; i += 16) {
        SHA256_EIGHT(i, SHA256_EXPAND);
        SHA256_EIGHT(i + 8, SHA256_EXPAND);
    }

#undef SHA256_LOADED
#undef SHA256_EIGHT
#undef SHA256_EXPAND
#undef SHA256_ROUND

    // Adding the old state to the result chains the blocks and keeps the step from being simply
    // run backwards.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

void SHA256::Update(const uint8_t* data, int length)
{
    if (length <= 0)
        return;

    size_t left = static_cast<size_t>(length);
    // Must be read before the count changes, as it is the fill level left by earlier calls.
    const size_t buffered = m_countLow & 63;
    m_countLow += static_cast<uint32_t>(length);
    // An unsigned sum smaller than what was added has wrapped: 0xFFFFFFF0 + 0x20 gives 0x10, so
    // one carry is due.
    if (m_countLow < static_cast<uint32_t>(length))
        ++m_countHigh;

    // With 60 bytes buffered and 10 arriving, 4 complete the block and 6 stay in left for the code
    // below.
    if (buffered != 0 && left >= 64 - buffered) {
        const size_t fill = 64 - buffered;
        std::memcpy(m_buffer + buffered, data, fill);
        Transform(m_buffer);
        data += fill;
        left -= fill;
    } else if (buffered != 0) {
        std::memcpy(m_buffer + buffered, data, left);
        return;
    }

    for (; left >= 64; left -= 64, data += 64)
        Transform(data);

    // No partial block is pending at this point, so the remainder of at most 63 bytes starts at
    // the front of the buffer.
    if (left > 0)
        std::memcpy(m_buffer, data, left);
}

void SHA256::Update(const wxString& text)
{
    const std::string bytes = platform::ToAnsi(text);
    Update(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

void SHA256::Final(uint8_t digest[32])
{
    // The length field counts bits, so the byte count is multiplied by 8 across both words.
    // 0x20000000 bytes give low 0 and high 1. This has to happen before the padding goes through
    // Update, which raises the counters.
    const uint32_t high = (m_countHigh << 3) | (m_countLow >> 29);
    const uint32_t low = m_countLow << 3;
    uint8_t lengthBytes[8];
    StoreBigEndian(high, lengthBytes);
    StoreBigEndian(low, lengthBytes + 4);

    static const uint8_t kPadding[64] = {0x80};
    const uint32_t buffered = m_countLow & 63;
    // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes. With 3 buffered, 53 are
    // added; with 56 buffered the length no longer fits, so 64 are added and one more block
    // follows. The result is 1 to 64, so the 0x80 byte is always included and kPadding is long
    // enough.
    const uint32_t padLength = buffered < 56 ? 56 - buffered : 120 - buffered;
    Update(kPadding, static_cast<int>(padLength));
    // Brings the total to a multiple of 64, so this call runs the last Transform and leaves
    // nothing buffered.
    Update(lengthBytes, 8);

    for (int i = 0; i < 8; ++i)
        StoreBigEndian(m_state[i], digest + 4 * i);

    // The state and the buffer derive from the message, which may be secret.
    mbedtls_platform_zeroize(this, sizeof(*this));
}
