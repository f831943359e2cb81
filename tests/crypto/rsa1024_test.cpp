/*
 * Tests RSA1024 with keys read from fixture folders, with small keys built in place, and against
 * the openssl program where it is installed. ReadKey gathers the key numbers into KeyFiles, and
 * the Load helpers pass them to an RSA1024 object as a CRT private key, a two-component private
 * key or a public key. An object needs one of these loads before Sign, Verify, Private or Public
 * can succeed. The usual path signs or transforms a block with one object and checks it with a
 * second one holding the public key, so the two share no state.
 */
#include <gtest/gtest.h>

#include <mbedtls/bignum.h>
#include <random>

#include "crypto/rsa1024.h"
#include "crypto/sha256.h"
#include "crypto/xmlkeyfile.h"
#include "support/crypto_test_util.h"
#include "support/test_support.h"

using crypto_test::Bytes;
using crypto_test::ToHex;
using testing_support::FixturePath;

namespace {

// 128 bytes. Inputs and outputs are blocks of this size even for a shorter modulus, with leading
// zeros filling the front.
const size_t kBlock = RSA1024::kBlockSize;

// The numbers of one key, big-endian as the reader returns them. e comes from the public key
// reader and the rest from the private one.
struct KeyFiles {
    wxMemoryBuffer n, e, d, p, q, dp, dq, qp;
};

// Failures are recorded with EXPECT because an ASSERT cannot return from a function with a result,
// so a missing file yields empty buffers and a later load fails. The modulus from the public
// reader is dropped; k.n is the private reader's.
KeyFiles ReadKey(const wxString& folder)
{
    KeyFiles k;
    EXPECT_TRUE(GetPrivateKey(k.n, k.d, k.p, k.q, k.dp, k.dq, k.qp, folder));
    wxMemoryBuffer publicModulus;
    EXPECT_TRUE(GetPublicKey(publicModulus, k.e, folder));
    return k;
}

// The pointer belongs to the buffer and is valid only while that buffer lives unchanged.
const uint8_t* Data(const wxMemoryBuffer& b) { return static_cast<const uint8_t*>(b.GetData()); }

// The order is n, d, p, q, dp, dq, qp. All arguments are plain pointers and lengths, so a swapped
// pair would still compile and load a wrong key.
int LoadCrt(RSA1024& rsa, const KeyFiles& k)
{
    return rsa.SetPrivateKey(Data(k.n), k.n.GetDataLen(), Data(k.d), k.d.GetDataLen(),
                             Data(k.p), k.p.GetDataLen(), Data(k.q), k.q.GetDataLen(),
                             Data(k.dp), k.dp.GetDataLen(), Data(k.dq), k.dq.GetDataLen(),
                             Data(k.qp), k.qp.GetDataLen());
}

// Same object type without the primes, so the private operation has to use d directly. Comparing
// it with LoadCrt checks one computation against the other.
int LoadTwoComponent(RSA1024& rsa, const KeyFiles& k)
{
    return rsa.SetPrivateKey(Data(k.n), k.n.GetDataLen(), Data(k.d), k.d.GetDataLen());
}

int LoadPublic(RSA1024& rsa, const KeyFiles& k)
{
    return rsa.SetPublicKey(Data(k.n), k.n.GetDataLen(), Data(k.e), k.e.GetDataLen());
}

// An empty input is fine: Update gets length 0, adds nothing, and the result is the digest of the
// empty message.
Bytes Sha256Of(const Bytes& data)
{
    SHA256 sha;
    sha.Update(data.data(), static_cast<int>(data.size()));
    Bytes digest(32);
    sha.Final(digest.data());
    return digest;
}

// A signature block as Sign builds it, before the private operation.
Bytes EncodedMessage(const Bytes& hash)
{
    // The parts add up to a full block: 2 + 74 + 20 + 32 = 128. The padding fills indexes 2 to 75,
    // the prefix starts at 76 with the 00 separator, and the hash fills 96 to 127. The breakage
    // table below relies on these positions.
    Bytes em = crypto_test::FromHex("0001");
    em.insert(em.end(), 74, 0xff);
    const Bytes prefix = crypto_test::FromHex("003031300d060960864801650304020105000420");
    em.insert(em.end(), prefix.begin(), prefix.end());
    em.insert(em.end(), hash.begin(), hash.end());
    return em;
}

// Gives a full block whose value fits in the last significantBytes bytes. With 64, bytes 0 to 63
// stay zero and byte 64 is at most 0x3f, while a 512-bit modulus has at least 0x80 there, so the
// value is smaller. significantBytes must be from 1 to kBlock.
Bytes RandomBelow(std::mt19937& random, size_t significantBytes)
{
    Bytes block(kBlock, 0);
    for (size_t i = kBlock - significantBytes; i < kBlock; ++i)
        block[i] = static_cast<uint8_t>(random());
    block[kBlock - significantBytes] &= 0x3f;  // below any modulus of that size
    return block;
}

// gtest builds a new fixture for each test, so both keys are read from disk again and no test sees
// another's changes.
class RSA1024Test : public ::testing::Test {
protected:
    KeyFiles key = ReadKey(FixturePath("crypto/rsa1024"));
    KeyFiles shortKey = ReadKey(FixturePath("crypto/rsa512"));
};

}  // namespace

TEST_F(RSA1024Test, SignatureEqualsTheCommittedOpensslSignature)
{
    const Bytes message = crypto_test::ToBytes(
        testing_support::ReadBytes(FixturePath("crypto/rsa1024/message.txt")));
    const Bytes expected = crypto_test::ToBytes(
        testing_support::ReadBytes(FixturePath("crypto/rsa1024/message.sig")));
    // Stops here if the file is missing or has another size, before the signatures are compared.
    ASSERT_EQ(kBlock, expected.size());

    RSA1024 rsa;
    ASSERT_EQ(0, LoadCrt(rsa, key));
    uint8_t signature[kBlock];
    ASSERT_EQ(0, rsa.Sign(Sha256Of(message).data(), signature));
    EXPECT_EQ(ToHex(expected), ToHex(signature, kBlock));
}

TEST_F(RSA1024Test, SignatureEqualsOpensslAtTestTime)
{
    if (!crypto_test::OpensslAvailable())
        TAVO_CANNOT_RUN("openssl is not installed");
    testing_support::TempDir dir;
    const std::string messages[] = {"", "abc", std::string(1000, 'x') + "\r\n", "\x80\xff\x00z"};
    // The second key's file writes its values with leading zero bytes (a 129-byte modulus):
    // the numbers, and so the signatures, are those of the key.
    for (const char* folder : {"crypto/rsa1024", "crypto/rsa1024-signbyte"}) {
        SCOPED_TRACE(folder);
        const KeyFiles k = ReadKey(FixturePath(folder));
        RSA1024 rsa;
        ASSERT_EQ(0, LoadCrt(rsa, k));
        // A separate object with only the public numbers, so that Verify cannot lean on anything
        // the signing object holds.
        RSA1024 verifier;
        ASSERT_EQ(0, LoadPublic(verifier, k));
        for (const std::string& message : messages) {
            ASSERT_TRUE(testing_support::WriteBytes(dir.File("data"), message));
            // For an RSA key, openssl dgst signs with PKCS#1 v1.5 padding by default. That padding
            // has no random part, so the signature can be compared byte for byte. The same two
            // file names are reused for every message, and sig is read back before the next round
            // overwrites it.
            ASSERT_TRUE(crypto_test::RunQuiet(
                "openssl dgst -sha256 -sign " +
                crypto_test::ShellQuote(FixturePath(folder) + "/key.pem") + " -out " +
                crypto_test::ShellQuote(dir.File("sig")) + " " +
                crypto_test::ShellQuote(dir.File("data"))));
            const Bytes expected =
                crypto_test::ToBytes(testing_support::ReadBytes(dir.File("sig")));

            const Bytes hash = Sha256Of(crypto_test::ToBytes(message));
            uint8_t signature[kBlock];
            ASSERT_EQ(0, rsa.Sign(hash.data(), signature));
            EXPECT_EQ(ToHex(expected), ToHex(signature, kBlock))
                << "message of " << message.size();
            EXPECT_EQ(0, verifier.Verify(hash.data(), signature));
        }
    }
}

TEST_F(RSA1024Test, VerifyAcceptsTheSignatureAndTellsDigestFromPadding)
{
    const Bytes hash = Sha256Of(crypto_test::ToBytes("results"));
    RSA1024 signer;
    ASSERT_EQ(0, LoadCrt(signer, key));
    uint8_t signature[kBlock];
    ASSERT_EQ(0, signer.Sign(hash.data(), signature));
    // Signing again with the same object must give the same bytes, so the first private operation
    // may not disturb the loaded key.
    uint8_t again[kBlock];
    ASSERT_EQ(0, signer.Sign(hash.data(), again));
    EXPECT_EQ(ToHex(signature, kBlock), ToHex(again, kBlock));

    RSA1024 verifier;
    ASSERT_EQ(0, LoadPublic(verifier, key));
    EXPECT_EQ(0, verifier.Verify(hash.data(), signature));

    Bytes otherHash = hash;
    // Flips one bit of the expected hash only. The signature still opens to a well-formed block,
    // so the answer is a digest mismatch and not bad padding.
    otherHash[31] ^= 1;
    EXPECT_EQ(RSA1024::kDigestMismatch, verifier.Verify(otherHash.data(), signature));

    // Forged blocks run through the private operation, each broken in one place.
    struct Breakage {
        size_t index;
        uint8_t value;
        int expected;
    };
    // The faults up to index 76 hit the block type, padding and separator and count as bad
    // padding. Those at 80 and 127 leave that frame whole and count as a digest mismatch.
    const Breakage breakages[] = {
        {1, 0x02, RSA1024::kBadPadding},   // block type
        {2, 0xfe, RSA1024::kBadPadding},   // first padding byte
        {75, 0x00, RSA1024::kBadPadding},  // padding one byte short
        {76, 0xff, RSA1024::kBadPadding},  // separator
        {80, 0x00, RSA1024::kDigestMismatch},  // inside the DigestInfo prefix
        {127, 0x00, RSA1024::kDigestMismatch}, // last hash byte
    };
    for (const Breakage& b : breakages) {
        Bytes block = EncodedMessage(hash);
        // If the byte already has the replacement value, the next value is used, so the block
        // always changes. At index 80, for example, 0x0d becomes 0x00.
        block[b.index] = block[b.index] == b.value ? static_cast<uint8_t>(b.value + 1) : b.value;
        uint8_t forged[kBlock];
        // Private applies no padding of its own, so the public operation in Verify gets exactly
        // this broken block back. Byte 0 stays 00 in all cases, which keeps the number below the
        // modulus.
        ASSERT_EQ(0, signer.Private(block.data(), forged));
        EXPECT_EQ(b.expected, verifier.Verify(hash.data(), forged)) << "byte " << b.index;
    }
}

TEST_F(RSA1024Test, CrtAndTwoComponentPrivateAgreeAndInvertPublic)
{
    RSA1024 crt, plain, pub;
    ASSERT_EQ(0, LoadCrt(crt, key));
    ASSERT_EQ(0, LoadTwoComponent(plain, key));
    ASSERT_EQ(0, LoadPublic(pub, key));

    // The short reader gives the same two components.
    wxMemoryBuffer n, d;
    ASSERT_TRUE(GetPrivateKey(n, d, FixturePath("crypto/rsa1024")));
    EXPECT_EQ(crypto_test::ToBytes(key.n), crypto_test::ToBytes(n));
    EXPECT_EQ(crypto_test::ToBytes(key.d), crypto_test::ToBytes(d));

    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        // The first round uses a value of at most 63, with 127 zero bytes in front, to check that
        // leading zeros survive. The others use the full width.
        const Bytes input = RandomBelow(random, round == 0 ? 1 : kBlock);
        uint8_t viaCrt[kBlock], viaD[kBlock], back[kBlock];
        ASSERT_EQ(0, crt.Private(input.data(), viaCrt));
        ASSERT_EQ(0, plain.Private(input.data(), viaD));
        EXPECT_EQ(ToHex(viaD, kBlock), ToHex(viaCrt, kBlock));
        // The public operation undoes the private one, so this catches an error that both private
        // forms might share.
        ASSERT_EQ(0, pub.Public(viaCrt, back));
        EXPECT_EQ(ToHex(input), ToHex(back, kBlock));

        // In place gives the same as into another buffer.
        Bytes buffer = input;
        ASSERT_EQ(0, crt.Private(buffer.data(), buffer.data()));
        EXPECT_EQ(ToHex(viaCrt, kBlock), ToHex(buffer));
    }
}

TEST_F(RSA1024Test, InputsNotBelowTheModulusAreRejected)
{
    RSA1024 crt, plain, pub, empty;
    ASSERT_EQ(0, LoadCrt(crt, key));
    ASSERT_EQ(0, LoadTwoComponent(plain, key));
    ASSERT_EQ(0, LoadPublic(pub, key));

    Bytes equal = crypto_test::ToBytes(key.n);
    ASSERT_EQ(kBlock, equal.size());
    Bytes above = equal;
    // Adds one to a big-endian number: the loop moves to the next higher byte only while the
    // current one wraps to zero. An ending of 12 ff becomes 13 00. The result is the modulus plus
    // one.
    for (size_t i = kBlock; i-- > 0 && ++above[i] == 0;) {
    }
    const Bytes allOnes(kBlock, 0xff);
    const Bytes zero(kBlock, 0);

    uint8_t out[kBlock];
    // The modulus itself is the smallest value to be refused, the next number lies just past it,
    // and all ones is the largest a block can hold.
    for (const Bytes* input : std::vector<const Bytes*>{&equal, &above, &allOnes}) {
        EXPECT_EQ(RSA1024::kBadInput, crt.Private(input->data(), out));
        EXPECT_EQ(RSA1024::kBadInput, plain.Private(input->data(), out));
        EXPECT_EQ(RSA1024::kBadInput, pub.Public(input->data(), out));
    }
    // Without a key every block is "not below" the empty modulus.
    EXPECT_EQ(RSA1024::kBadInput, empty.Private(zero.data(), out));
    EXPECT_EQ(RSA1024::kBadInput, empty.Public(zero.data(), out));
    uint8_t signature[kBlock];
    EXPECT_EQ(RSA1024::kBadInput, empty.Sign(Sha256Of({}).data(), signature));
}

TEST_F(RSA1024Test, ShortModulusStillGivesFullBlocks)
{
    // 64 bytes are 512 bits, half a block. The checks below split blocks at byte 64 and depend on
    // this.
    ASSERT_EQ(64u, shortKey.n.GetDataLen());
    RSA1024 crt, plain, pub;
    ASSERT_EQ(0, LoadCrt(crt, shortKey));
    ASSERT_EQ(0, LoadTwoComponent(plain, shortKey));
    ASSERT_EQ(0, LoadPublic(pub, shortKey));

    std::mt19937 random(3);
    const Bytes input = RandomBelow(random, 64);
    uint8_t viaCrt[kBlock], viaD[kBlock], back[kBlock];
    ASSERT_EQ(0, crt.Private(input.data(), viaCrt));
    ASSERT_EQ(0, plain.Private(input.data(), viaD));
    EXPECT_EQ(ToHex(viaD, kBlock), ToHex(viaCrt, kBlock));
    // A result below a 512-bit modulus fits in the last 64 bytes, so the first 64 must be written
    // as zeros, which is 128 hex digits. signature-sized buffers start uninitialised, so skipping
    // them would show.
    EXPECT_EQ(std::string(128, '0'), ToHex(viaCrt, 64));
    ASSERT_EQ(0, pub.Public(viaCrt, back));
    EXPECT_EQ(ToHex(input), ToHex(back, kBlock));

    if (crypto_test::OpensslAvailable()) {
        // The raw private operation of openssl gives the same 64 significant bytes.
        testing_support::TempDir dir;
        // Without padding, openssl expects input as long as the modulus, so the 64 leading zero
        // bytes are left out.
        ASSERT_TRUE(testing_support::WriteBytes(
            dir.File("in"), std::string(input.begin() + 64, input.end())));
        ASSERT_TRUE(crypto_test::RunQuiet(
            "openssl pkeyutl -sign -pkeyopt rsa_padding_mode:none -inkey " +
            crypto_test::ShellQuote(FixturePath("crypto/rsa512/key.pem")) + " -in " +
            crypto_test::ShellQuote(dir.File("in")) + " -out " + crypto_test::ShellQuote(dir.File("out"))));
        EXPECT_EQ(crypto_test::ToHex(crypto_test::ToBytes(testing_support::ReadBytes(dir.File("out")))),
                  ToHex(viaCrt + 64, 64));
    }

    // A signature block does not fit below a 512-bit modulus.
    uint8_t signature[kBlock];
    // The block starts 00 01 ff, which makes it a number of 1009 bits. Sign therefore fails the
    // same range check as Private.
    EXPECT_EQ(RSA1024::kBadInput, crt.Sign(Sha256Of({}).data(), signature));
}

TEST_F(RSA1024Test, LoadingAnotherKeyDropsTheCachedValues)
{
    std::mt19937 random(11);
    // 60 bytes keep the input below both the 512-bit and the 1024-bit modulus, so the same block
    // is valid before and after the key change.
    const Bytes input = RandomBelow(random, 60);
    uint8_t fresh[kBlock], reused[kBlock], scratch[kBlock];

    // This object never held another key, so its result is the expected one. It serves the CRT
    // round too, because both private forms give the same number.
    RSA1024 reference;
    ASSERT_EQ(0, LoadTwoComponent(reference, shortKey));
    ASSERT_EQ(0, reference.Private(input.data(), fresh));

    for (bool crt : {false, true}) {
        RSA1024 rsa;
        ASSERT_EQ(0, crt ? LoadCrt(rsa, key) : LoadTwoComponent(rsa, key));
        ASSERT_EQ(0, rsa.Private(input.data(), scratch));  // fills the cache for the first key
        // Values cached for the 1024-bit modulus would give a wrong result with the 512-bit one,
        // so the load has to discard them.
        ASSERT_EQ(0, crt ? LoadCrt(rsa, shortKey) : LoadTwoComponent(rsa, shortKey));
        ASSERT_EQ(0, rsa.Private(input.data(), reused));
        EXPECT_EQ(ToHex(fresh, kBlock), ToHex(reused, kBlock)) << (crt ? "CRT" : "two components");
    }
}

TEST(RSA1024, CheckPublicKeyLimits)
{
    // nBits and eBits are exact bit lengths, so the limits can be tried one bit either side. When
    // e is not 0 it is used as given and eBits is ignored.
    struct Case {
        const char* what;
        int nBits;    // 0: no modulus
        bool nEven;
        uint64_t e;   // 0 with eBits: 2^(eBits-1)+1
        int eBits;
        int expected;
    };
    const Case cases[] = {
        {"E = 3", 1024, false, 3, 0, 0},
        {"E = 1", 1024, false, 1, 0, RSA1024::kBadPublicKey},
        {"even E", 1024, false, 65536, 0, RSA1024::kBadPublicKey},
        {"even N", 1024, true, 3, 0, RSA1024::kBadPublicKey},
        {"127-bit N", 127, false, 3, 0, RSA1024::kBadPublicKey},
        {"128-bit N", 128, false, 3, 0, 0},
        {"4096-bit N", 4096, false, 3, 0, 0},
        {"4097-bit N", 4097, false, 3, 0, RSA1024::kBadPublicKey},
        {"64-bit E", 1024, false, 0, 64, 0},
        {"65-bit E", 1024, false, 0, 65, RSA1024::kBadPublicKey},
    };
    for (const Case& c : cases) {
        // N = 2^(bits-1) + 1 (or + 2 when even); E likewise or as given.
        Bytes n((c.nBits + 7) / 8, 0);
        // Sets the top bit inside the first byte. 1024 bits take 128 bytes starting with 0x80, 127
        // bits take 16 bytes starting with 0x40, and 4097 bits take 513 bytes starting with 0x01.
        n[0] = static_cast<uint8_t>(1u << ((c.nBits - 1) % 8));
        n.back() |= c.nEven ? 2 : 1;
        Bytes e;
        if (c.e) {
            // Puts each lower byte out first and inserts the next one before it, giving big-endian
            // without leading zeros: 65536 becomes 01 00 00.
            for (uint64_t v = c.e; v; v >>= 8)
                e.insert(e.begin(), static_cast<uint8_t>(v));
        } else {
            e.assign((c.eBits + 7) / 8, 0);
            e[0] = static_cast<uint8_t>(1u << ((c.eBits - 1) % 8));
            e.back() |= 1;
        }
        RSA1024 rsa;
        EXPECT_EQ(c.expected, rsa.SetPublicKey(n.data(), n.size(), e.data(), e.size())) << c.what;
        // SetPublicKey reports the same result as a later CheckPublicKey on the loaded numbers, so
        // both are held to one expected value.
        EXPECT_EQ(c.expected, rsa.CheckPublicKey()) << c.what;
    }
    RSA1024 empty;
    EXPECT_EQ(RSA1024::kBadPublicKey, empty.CheckPublicKey());
}

TEST_F(RSA1024Test, MissingBuffersAndZeroLengthsLeaveTheKey)
{
    RSA1024 pub, plain;
    ASSERT_EQ(0, LoadPublic(pub, key));
    ASSERT_EQ(0, LoadTwoComponent(plain, key));
    const uint8_t one[] = {1};
    const uint8_t* n = Data(shortKey.n);
    const size_t nLength = shortKey.n.GetDataLen();

    struct Args {
        const uint8_t* a;
        size_t aLength;
        const uint8_t* b;
        size_t bLength;
    };
    // Each row spoils one argument: the first pointer, the second pointer, the first length, the
    // second length.
    const Args bad[] = {
        {nullptr, nLength, one, 1}, {n, nLength, nullptr, 1}, {n, 0, one, 1}, {n, nLength, one, 0},
    };
    for (const Args& a : bad) {
        EXPECT_EQ(RSA1024::kBadInput, pub.SetPublicKey(a.a, a.aLength, a.b, a.bLength));
        EXPECT_EQ(RSA1024::kBadInput, plain.SetPrivateKey(a.a, a.aLength, a.b, a.bLength));
    }

    // Both still work with the key loaded first.
    const Bytes hash = Sha256Of(crypto_test::ToBytes("unchanged"));
    uint8_t signature[kBlock];
    // The signature verifies only if both objects still hold the 1024-bit key; the short modulus
    // offered above would make Sign fail.
    ASSERT_EQ(0, plain.Sign(hash.data(), signature));
    EXPECT_EQ(0, pub.Verify(hash.data(), signature));

    // The CRT load has no argument check, but a missing buffer with a length is refused as the
    // bignum module's bad input rather than read.
    RSA1024 crt;
    EXPECT_EQ(MBEDTLS_ERR_MPI_BAD_INPUT_DATA,
              crt.SetPrivateKey(n, nLength, one, 1, nullptr, 64, one, 1, one, 1, one, 1, one, 1));
}

TEST(RSA1024, BignumFailuresCarryTheOperationNumber)
{
    // An even modulus cannot be used for Montgomery exponentiation.
    Bytes even(kBlock, 0);
    even[0] = 0x80;
    even[kBlock - 1] = 0x02;
    const uint8_t three[] = {3};
    const Bytes input(kBlock, 0);  // zero is below the modulus

    RSA1024 pub;
    // The load reports the bad key but still keeps the numbers. Otherwise the next call would fail
    // with kBadInput, as it does for an object without a key.
    EXPECT_EQ(RSA1024::kBadPublicKey, pub.SetPublicKey(even.data(), even.size(), three, 1));
    uint8_t out[kBlock];
    // The operation's constant is combined with the mbedtls error by bitwise OR, so one int tells
    // both which operation failed and why.
    EXPECT_EQ(RSA1024::kPublicFailed | MBEDTLS_ERR_MPI_BAD_INPUT_DATA, pub.Public(input.data(), out));

    RSA1024 priv;
    // Unlike the public load, this one accepts an even modulus, and the fault appears only when
    // Private runs.
    ASSERT_EQ(0, priv.SetPrivateKey(even.data(), even.size(), three, 1));
    EXPECT_EQ(RSA1024::kPrivateFailed | MBEDTLS_ERR_MPI_BAD_INPUT_DATA, priv.Private(input.data(), out));

    // CRT form whose primes are empty: the exponentiation modulo P fails.
    const uint8_t* none = nullptr;
    RSA1024 crt;
    // A null pointer is accepted here because its length is 0, unlike the null with length 64 in
    // the test above. P and Q become zero, which is no valid modulus for an exponentiation.
    ASSERT_EQ(0, crt.SetPrivateKey(even.data(), even.size(), three, 1, none, 0, none, 0, three, 1,
                                   three, 1, three, 1));
    EXPECT_EQ(RSA1024::kPrivateFailed | MBEDTLS_ERR_MPI_BAD_INPUT_DATA, crt.Private(input.data(), out));
}
