/*
 * Checks the SHA256 class against published digests and against mbedtls, mainly by feeding the
 * same data in different pieces. DigestInPieces does the feeding: a new object, a series of Update
 * calls, then one Final that writes 32 bytes. The digest may depend only on the bytes and their
 * order, never on where the calls divide them. Other tests cover lengths that add nothing,
 * wxString input and the clearing of the object by Final.
 */
#include <gtest/gtest.h>

#include <mbedtls/sha256.h>
#include <string>
#include <vector>

#include "crypto/sha256.h"
#include "support/crypto_test_util.h"

using crypto_test::Bytes;
using crypto_test::ToHex;

namespace {

const char kEmptyDigest[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const char kAbcDigest[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Digest of data fed in pieces of the given sizes; the last size repeats to the end.
std::string DigestInPieces(const Bytes& data, const std::vector<size_t>& pieces)
{
    SHA256 sha;
    size_t pos = 0, next = 0;
    while (pos < data.size()) {
        // next stops at the last entry, and the size is cut to what is left: 100 bytes with {3,
        // 64} go in as 3, 64 and 33. pieces must not be empty and its last entry must not be 0, or
        // the loop would never end. An earlier 0 just makes an empty Update.
        const size_t size = std::min(pieces[std::min(next++, pieces.size() - 1)], data.size() - pos);
        sha.Update(data.data() + pos, static_cast<int>(size));
        pos += size;
    }
    uint8_t digest[32];
    sha.Final(digest);
    return ToHex(digest, 32);
}

std::string ReferenceDigest(const Bytes& data)
{
    uint8_t digest[32];
    // The final 0 selects SHA-256; 1 would select SHA-224.
    mbedtls_sha256_ret(data.data(), data.size(), digest, 0);
    return ToHex(digest, 32);
}

struct Vector {
    std::string message;
    const char* digest;
};

// FIPS 180-2 appendix B, plus the empty message.
const Vector kVectors[] = {
    {"", kEmptyDigest},
    {"abc", kAbcDigest},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

}  // namespace

TEST(SHA256, PublishedVectorsUnderEveryPieceSize)
{
    // The sizes lie around the 64-byte block. {100, 1} completes one block, leaves 36 bytes
    // waiting and then adds single bytes. 1 << 20 exceeds the longest message, so everything goes
    // in with one call.
    const std::vector<std::vector<size_t>> splits = {
        {1}, {63}, {64}, {65}, {3, 64}, {100, 1}, {1000}, {1 << 20},
    };
    for (const Vector& v : kVectors) {
        const Bytes data = crypto_test::ToBytes(v.message);
        for (const auto& split : splits)
            EXPECT_EQ(v.digest, DigestInPieces(data, split))
                << "length " << data.size() << ", first piece " << split[0];
    }
}

TEST(SHA256, EveryTwoWaySplitOfTheShortVectors)
{
    for (const Vector& v : kVectors) {
        // Every cut hashes the whole message again, so a million bytes would mean a million passes
        // over them.
        if (v.message.size() > 1000)
            continue;
        const Bytes data = crypto_test::ToBytes(v.message);
        // Cut 0 starts with an empty Update, and a cut at the end leaves no second piece. The
        // second size is one more than the data, so it is never 0 and always covers the rest.
        for (size_t cut = 0; cut <= data.size(); ++cut)
            EXPECT_EQ(v.digest, DigestInPieces(data, {cut, data.size() + 1}))
                << "cut at " << cut;
    }
}

TEST(SHA256, PaddingAroundBlockBoundariesMatchesReference)
{
    // 55/56 and 119/120 bytes decide between one and two padding blocks; sweep well past them
    // with pieces that straddle the buffer in different ways.
    Bytes data;
    // data holds exactly length bytes at this point, since one is added at the end of each round.
    // Padding needs 9 bytes, a marker and an 8-byte length: 55 + 9 fills one block of 64, while 56
    // needs a second.
    for (size_t length = 0; length <= 300; ++length) {
        for (const auto& split : std::vector<std::vector<size_t>>{{length + 1}, {1}, {7}, {55, 9}, {64}}) {
            ASSERT_EQ(ReferenceDigest(data), DigestInPieces(data, split))
                << "length " << length << ", first piece " << split[0];
        }
        data.push_back(static_cast<uint8_t>(length * 131 + 7));
    }
}

TEST(SHA256, ZeroOrNegativeLengthAddsNothing)
{
    const uint8_t bytes[] = {'a', 'b', 'c'};
    SHA256 sha;
    sha.Update(bytes, 0);
    sha.Update(bytes, -1);
    sha.Update(bytes, 3);
    // A negative length after real data must not reduce the count of bytes that goes into the
    // padding.
    sha.Update(bytes, -100);
    sha.Update(nullptr, 0);
    uint8_t digest[32];
    sha.Final(digest);
    EXPECT_EQ(kAbcDigest, ToHex(digest, 32));
}

TEST(SHA256, TextsAddTheirWindows1252Bytes)
{
    struct Case {
        std::vector<wxString> pieces;
        Bytes expectedInput;
    };
    // Each text is converted by itself, so one that fails drops out whole, including its plain
    // letters x and y, while the texts before and after it still count.
    const Case cases[] = {
        {{"abc"}, {'a', 'b', 'c'}},
        {{"a", "", "bc"}, {'a', 'b', 'c'}},
        // e-grave and the euro sign are one byte each in Windows-1252.
        {{wxString::FromUTF8("\xc3\xa8\xe2\x82\xac")}, {0xe8, 0x80}},
        // A text with a Greek letter cannot be converted and adds nothing at all.
        {{"ab", wxString::FromUTF8("x\xce\xb1y"), "c"}, {'a', 'b', 'c'}},
        {{wxString::FromUTF8("\xce\xb1")}, {}},
    };
    for (const Case& c : cases) {
        SHA256 sha;
        for (const wxString& piece : c.pieces)
            sha.Update(piece);
        uint8_t digest[32];
        sha.Final(digest);
        EXPECT_EQ(ReferenceDigest(c.expectedInput), ToHex(digest, 32));
    }
}

TEST(SHA256, FinalWipesTheWholeObject)
{
    SHA256 sha;
    const Bytes data(100, 0x5a);  // leaves 36 bytes in the block buffer
    sha.Update(data.data(), static_cast<int>(data.size()));
    uint8_t digest[32];
    sha.Final(digest);

    const auto* raw = reinterpret_cast<const unsigned char*>(&sha);
    // Compares every byte of the object, padding between members included, so a new member that
    // stays nonzero after Final fails here.
    EXPECT_EQ(std::string(sizeof(sha), '\0'), std::string(raw, raw + sizeof(sha)));
    // The digest was copied to the caller's array, so wiping the object does not touch it.
    EXPECT_EQ(ReferenceDigest(data), ToHex(digest, 32));
}
