/*
 * Checks the AES class against published vectors, for single blocks and for CBC, and then for
 * behaviour that vectors alone do not show. Keys, texts and IVs are written as hex, turned into
 * bytes by FromHex and compared again as hex, so a failure prints readable values. Keyed hands out
 * an object that has a key but has had no SetIV call, so the CBC tests set the IV before their
 * first call and again before changing direction on the same object. The chain lives in the object
 * between calls, which the tests that split their data depend on.
 */
#include <gtest/gtest.h>

#include <random>

#include "crypto/aes.h"
#include "support/crypto_test_util.h"

using crypto_test::Bytes;
using crypto_test::FromHex;
using crypto_test::ToHex;

namespace {

// One case in hex. bits must agree with the length of key: 32 digits are 16 bytes, so 128. plain
// and cipher are equally long, one block in kBlockVectors and four in kCbcVectors.
struct BlockVector {
    const char* key;
    int bits;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendix C.
const BlockVector kBlockVectors[] = {
    {"000102030405060708090a0b0c0d0e0f", 128, "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", 192, "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 256,
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

const char kCbcIv[] = "000102030405060708090a0b0c0d0e0f";
const char kCbcPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

// NIST SP 800-38A F.2.1, F.2.3, F.2.5.
const BlockVector kCbcVectors[] = {
    {"2b7e151628aed2a6abf7158809cf4f3c", 128, kCbcPlain,
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    {"8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", 192, kCbcPlain,
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd"},
    {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 256, kCbcPlain,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

// EXPECT_EQ is used because gtest's ASSERT macros return without a value and do not compile in a
// function that returns an AES. A refused key is reported, but the caller still gets the object
// and carries on.
AES Keyed(const BlockVector& v)
{
    AES aes;
    const Bytes key = FromHex(v.key);
    EXPECT_EQ(1, aes.SetKey(key.data(), v.bits));
    return aes;
}

}  // namespace

TEST(AES, BlockVectorsForEveryKeySize)
{
    for (const BlockVector& v : kBlockVectors) {
        // The single-block calls work on a const object and need no SetIV first.
        const AES aes = Keyed(v);
        const Bytes plain = FromHex(v.plain), cipher = FromHex(v.cipher);
        uint8_t out[16];
        aes.EncryptBlock(plain.data(), out);
        EXPECT_EQ(v.cipher, ToHex(out, 16)) << v.bits;
        aes.DecryptBlock(cipher.data(), out);
        EXPECT_EQ(v.plain, ToHex(out, 16)) << v.bits;
    }
}

TEST(AES, CbcVectorsInOneCallAndBlockByBlock)
{
    const Bytes iv = FromHex(kCbcIv);
    for (const BlockVector& v : kCbcVectors) {
        const Bytes plain = FromHex(v.plain), cipher = FromHex(v.cipher);
        // Step 64 makes one call, 16 makes four and 32 makes two. The results agree only if a call
        // leaves its last ciphertext block behind as the chain for the next one.
        for (size_t step : {size_t(64), size_t(16), size_t(32)}) {
            AES aes = Keyed(v);
            Bytes out(64);
            aes.SetIV(iv.data());
            for (size_t pos = 0; pos < 64; pos += step)
                aes.EncryptCBC(plain.data() + pos, out.data() + pos, step);
            EXPECT_EQ(v.cipher, ToHex(out)) << v.bits << " bits, step " << step;

            // Encryption has moved the chain to the fourth ciphertext block; without setting the
            // IV again, the first decrypted block would come out wrong. The input is the vector's
            // ciphertext, so a fault in encryption cannot hide one in decryption.
            aes.SetIV(iv.data());
            for (size_t pos = 0; pos < 64; pos += step)
                aes.DecryptCBC(cipher.data() + pos, out.data() + pos, step);
            EXPECT_EQ(v.plain, ToHex(out)) << v.bits << " bits, step " << step;
        }
    }
}

TEST(AES, InPlaceDecryptionMatchesSeparateBufferAndCarriesTheChain)
{
    // The system decrypts 32 bytes in place; the chain must continue from the second
    // ciphertext block, which the in-place write has overwritten by then.
    const BlockVector& v = kCbcVectors[0];
    const Bytes iv = FromHex(kCbcIv), cipher = FromHex(v.cipher);

    AES separate = Keyed(v);
    separate.SetIV(iv.data());
    Bytes out(32);
    separate.DecryptCBC(cipher.data(), out.data(), 32);

    AES inPlace = Keyed(v);
    inPlace.SetIV(iv.data());
    Bytes buffer(cipher.begin(), cipher.begin() + 32);
    // CBC XORs each decrypted block with the ciphertext block before it. Plaintext one lands on
    // ciphertext one, which block two still needs, so that block has to be saved before the write.
    inPlace.DecryptCBC(buffer.data(), buffer.data(), 32);
    EXPECT_EQ(ToHex(out), ToHex(buffer));
    EXPECT_EQ(std::string(kCbcPlain).substr(0, 64), ToHex(buffer));

    // Blocks three and four, with no SetIV in between: block three needs ciphertext block two,
    // which buffer no longer holds.
    Bytes rest(cipher.begin() + 32, cipher.end());
    inPlace.DecryptCBC(rest.data(), rest.data(), 32);
    EXPECT_EQ(std::string(kCbcPlain).substr(64), ToHex(rest));
}

TEST(AES, EncryptThenDecryptRoundTripsForEveryKeySize)
{
    // The fixed seed gives the same keys, IVs and texts on every run.
    std::mt19937 random(42);
    for (int bits : {128, 192, 256}) {
        Bytes key(bits / 8), iv(16), plain(16 * 37);
        for (auto* bytes : {&key, &iv, &plain})
            for (auto& b : *bytes)
                b = static_cast<uint8_t>(random());
        AES aes;
        ASSERT_EQ(1, aes.SetKey(key.data(), bits));
        Bytes buffer = plain;
        aes.SetIV(iv.data());
        aes.EncryptCBC(buffer.data(), buffer.data(), buffer.size());
        // A cipher that changed nothing would also pass the round trip, so the ciphertext must
        // differ from the plaintext.
        EXPECT_NE(plain, buffer);
        aes.SetIV(iv.data());
        aes.DecryptCBC(buffer.data(), buffer.data(), buffer.size());
        EXPECT_EQ(plain, buffer) << bits;
    }
}

TEST(AES, SetKeyAcceptsOnlyTheThreeSizesAndLeavesTheKeyOnFailure)
{
    const BlockVector& v = kBlockVectors[0];
    AES aes = Keyed(v);
    // 64 bytes cover the largest size tried below, 512 bits, so even a SetKey that read that much
    // would stay inside the buffer.
    const Bytes other(64, 0xee);
    // 127 and 129 sit on either side of a valid size, 160 lies between two valid ones, and -128
    // has a valid magnitude with the wrong sign.
    for (int bits : {0, 64, 127, 129, 160, 512, -128}) {
        EXPECT_EQ(0, aes.SetKey(other.data(), bits)) << bits;
        uint8_t out[16];
        aes.EncryptBlock(FromHex(v.plain).data(), out);
        EXPECT_EQ(v.cipher, ToHex(out, 16)) << "key changed by SetKey(" << bits << ")";
    }
    for (int bits : {128, 192, 256})
        EXPECT_EQ(1, aes.SetKey(other.data(), bits)) << bits;
}

TEST(AES, CbcTouchesOnlyWholeBlocks)
{
    const BlockVector& v = kCbcVectors[0];
    const Bytes iv = FromHex(kCbcIv), plain = FromHex(v.plain);

    for (bool decrypt : {false, true}) {
        AES aes = Keyed(v);
        aes.SetIV(iv.data());
        // One 16-byte block plus 8 bytes of filler; 0xab surviving in a position shows that
        // nothing was written there.
        Bytes out(24, 0xab);
        const Bytes& input = decrypt ? FromHex(v.cipher) : plain;
        if (decrypt)
            aes.DecryptCBC(input.data(), out.data(), 0);
        else
            aes.EncryptCBC(input.data(), out.data(), 0);
        EXPECT_EQ(Bytes(24, 0xab), out) << "length 0 wrote output";

        // 20 bytes: one block; the four left over are neither read nor written.
        if (decrypt)
            aes.DecryptCBC(input.data(), out.data(), 20);
        else
            aes.EncryptCBC(input.data(), out.data(), 20);
        // No SetIV separates the two calls, so matching the first block of the vector also shows
        // that the zero-length call left the chain alone. 32 hex digits are the 16 bytes of that
        // block.
        const std::string expected = decrypt ? std::string(kCbcPlain).substr(0, 32)
                                             : std::string(v.cipher).substr(0, 32);
        EXPECT_EQ(expected, ToHex(out.data(), 16));
        EXPECT_EQ(Bytes(8, 0xab), Bytes(out.begin() + 16, out.end()));
    }
}
