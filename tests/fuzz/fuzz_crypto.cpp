// The program's own SHA-256, AES and RSA against mbed TLS on the same inputs. The first byte
// picks the operation, the rest are its data; every result must equal mbed TLS's, and where one
// refuses an input the other must refuse it too.

#include <cstring>
#include <mbedtls/aes.h>
#include <mbedtls/md.h>
#include <mbedtls/rsa.h>
#include <mbedtls/sha256.h>
#include <string>
#include <vector>
#include <wx/buffer.h>

#include "crypto/aes.h"
#include "crypto/rsa1024.h"
#include "crypto/sha256.h"
#include "crypto/xmlkeyfile.h"
#include "fuzz_support.h"
#include "support/crypto_test_util.h"
#include "support/test_support.h"

namespace {

using crypto_test::Bytes;
constexpr size_t kBlock = RSA1024::kBlockSize;

using crypto_test::ToHex;

// An RSA operation of ours and mbed TLS's on the same block: both succeed with the same
// output, or both refuse.
void SameOutcome(int ours, const uint8_t* out, int theirs, const uint8_t* expected,
                 const std::string& input)
{
    // Only zero against non-zero is compared, because the two libraries have their own error
    // codes.
    FUZZ_CHECK((ours == 0) == (theirs == 0),
               std::to_string(ours) + " vs " + std::to_string(theirs) + " on " + input);
    // After a refusal the output buffers may hold nothing meaningful, so they are compared only on
    // success. Callers pass both operations as arguments, so both have run before this body
    // starts.
    if (ours == 0)
        FUZZ_CHECK(std::memcmp(out, expected, kBlock) == 0, input);
}

// Reads the input front to back; past its end it gives zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // m_pos never passes m_size, so short inputs are still usable: every later read gives 0, Take
    // pads with zeros and Rest returns an empty vector.
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    Bytes Take(size_t n)
    {
        Bytes out(n, 0);
        for (size_t i = 0; i < n; ++i)
            out[i] = Byte();
        return out;
    }
    Bytes Rest()
    {
        Bytes out(m_data + m_pos, m_data + m_size);
        m_pos = m_size;
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

struct Key {
    wxMemoryBuffer n, e, d, p, q, dp, dq, qp;
};
// Filled once by LoadKeys before the first input and only read afterwards, so one input cannot
// influence the next through it.
Key g_key;
mbedtls_rsa_context g_mbedKey;

const uint8_t* Data(const wxMemoryBuffer& b) { return static_cast<const uint8_t*>(b.GetData()); }

void LoadKeys()
{
    const wxString folder = testing_support::FixturePath("crypto/rsa1024");
    wxMemoryBuffer modulus;
    if (!GetPrivateKey(g_key.n, g_key.d, g_key.p, g_key.q, g_key.dp, g_key.dq, g_key.qp,
                       folder) ||
        !GetPublicKey(modulus, g_key.e, folder))
        fuzz::Fail("the fixture key does not read");
    mbedtls_rsa_init(&g_mbedKey, MBEDTLS_RSA_PKCS_V15, 0);
    // mbed TLS takes the parts in the order N, P, Q, D, E, not in the order of GetPrivateKey. It
    // gets no CRT values; mbedtls_rsa_complete derives them, which makes its results independent
    // of the dp, dq and qp in the file.
    if (mbedtls_rsa_import_raw(&g_mbedKey, Data(g_key.n), g_key.n.GetDataLen(), Data(g_key.p),
                               g_key.p.GetDataLen(), Data(g_key.q), g_key.q.GetDataLen(),
                               Data(g_key.d), g_key.d.GetDataLen(), Data(g_key.e),
                               g_key.e.GetDataLen()) != 0 ||
        mbedtls_rsa_complete(&g_mbedKey) != 0)
        fuzz::Fail("mbed TLS refuses the fixture key");
}

void LoadPublic(RSA1024& rsa)
{
    rsa.SetPublicKey(Data(g_key.n), g_key.n.GetDataLen(), Data(g_key.e), g_key.e.GetDataLen());
}

void LoadPrivate(RSA1024& rsa, bool crt)
{
    const Key& k = g_key;
    if (crt)
        rsa.SetPrivateKey(Data(k.n), k.n.GetDataLen(), Data(k.d), k.d.GetDataLen(), Data(k.p),
                          k.p.GetDataLen(), Data(k.q), k.q.GetDataLen(), Data(k.dp),
                          k.dp.GetDataLen(), Data(k.dq), k.dq.GetDataLen(), Data(k.qp),
                          k.qp.GetDataLen());
    else
        rsa.SetPrivateKey(Data(k.n), k.n.GetDataLen(), Data(k.d), k.d.GetDataLen());
}

void Sha256(Input& in)
{
    // The data in pieces of the sizes the first bytes give, as a caller may feed it.
    const uint8_t piece = in.Byte();
    const Bytes data = in.Rest();
    SHA256 ours;
    size_t pos = 0;
    for (size_t step = 0; pos < data.size(); ++step) {
        // Pieces are 1 to 97 bytes long, so they fall short of, meet and cross the 64-byte blocks
        // of SHA-256. With piece 0 the sizes run 1, 38, 75, 15. Without data the loop does not
        // run, and Final gives the digest of the empty message.
        const size_t n = std::min(data.size() - pos, size_t(1) + ((piece + step * 37) % 97));
        ours.Update(data.data() + pos, static_cast<int>(n));
        pos += n;
    }
    uint8_t digest[32], expected[32];
    ours.Final(digest);
    mbedtls_sha256_ret(data.data(), data.size(), expected, 0);
    FUZZ_CHECK(std::memcmp(digest, expected, 32) == 0,
               ToHex(digest, 32) + " vs " + ToHex(expected, 32));
}

void Aes(Input& in)
{
    const uint8_t choice = in.Byte();
    // Three choices in four give a valid size: 128, 192 or 256. The fourth gives 8 * (choice / 4),
    // mostly invalid: choice 7 gives 8 bits, but choice 67 gives 128, so the checks below go by
    // bits and not by the branch.
    const int bits = choice % 4 == 3 ? 8 * (choice / 4) : 128 + 64 * (choice % 4);
    const Bytes key = in.Take(32);
    const Bytes iv = in.Take(16);
    Bytes data = in.Rest();
    // CBC is run without padding and needs whole blocks: 37 bytes are cut to 32, and fewer than 16
    // leave nothing.
    data.resize(data.size() / 16 * 16);

    AES ours;
    // SetKey reports success with 1, whereas the RSA calls use 0. This return comes before the
    // mbed TLS contexts exist, so there is nothing to free.
    if (ours.SetKey(key.data(), bits) != 1) {
        FUZZ_CHECK(bits != 128 && bits != 192 && bits != 256, std::to_string(bits));
        return;
    }
    FUZZ_CHECK(bits == 128 || bits == 192 || bits == 256, std::to_string(bits));
    mbedtls_aes_context enc, dec;
    mbedtls_aes_init(&enc);
    mbedtls_aes_init(&dec);
    mbedtls_aes_setkey_enc(&enc, key.data(), bits);
    mbedtls_aes_setkey_dec(&dec, key.data(), bits);

    if (data.size() >= 16) {
        uint8_t block[16], expected[16];
        ours.EncryptBlock(data.data(), block);
        mbedtls_aes_crypt_ecb(&enc, MBEDTLS_AES_ENCRYPT, data.data(), expected);
        FUZZ_CHECK(std::memcmp(block, expected, 16) == 0, "EncryptBlock");
        ours.DecryptBlock(data.data(), block);
        mbedtls_aes_crypt_ecb(&dec, MBEDTLS_AES_DECRYPT, data.data(), expected);
        FUZZ_CHECK(std::memcmp(block, expected, 16) == 0, "DecryptBlock");
    }

    // mbed TLS writes the next chaining value back into the IV it is given, so it gets a copy in
    // chain, renewed before the decryption, while iv stays intact for the later runs.
    Bytes encrypted(data.size()), expected(data.size()), chain(iv);
    ours.SetIV(iv.data());
    ours.EncryptCBC(data.data(), encrypted.data(), data.size());
    mbedtls_aes_crypt_cbc(&enc, MBEDTLS_AES_ENCRYPT, data.size(), chain.data(), data.data(),
                          expected.data());
    FUZZ_CHECK(encrypted == expected, "EncryptCBC");

    Bytes decrypted(data.size()), plain(data.size());
    chain = iv;
    ours.SetIV(iv.data());
    ours.DecryptCBC(data.data(), decrypted.data(), data.size());
    mbedtls_aes_crypt_cbc(&dec, MBEDTLS_AES_DECRYPT, data.size(), chain.data(), data.data(),
                          plain.data());
    FUZZ_CHECK(decrypted == plain, "DecryptCBC");

    // In place, and back.
    Bytes buffer(data);
    ours.SetIV(iv.data());
    ours.EncryptCBC(buffer.data(), buffer.data(), buffer.size());
    FUZZ_CHECK(buffer == expected, "EncryptCBC in place");
    ours.SetIV(iv.data());
    // CBC decryption needs the previous ciphertext block, which in place has already been
    // overwritten by plaintext. An implementation that does not keep a copy fails here from the
    // second block on.
    ours.DecryptCBC(buffer.data(), buffer.data(), buffer.size());
    FUZZ_CHECK(buffer == data, "DecryptCBC in place");
    mbedtls_aes_free(&enc);
    mbedtls_aes_free(&dec);
}

void RsaPublic(Input& in)
{
    const Bytes block = in.Take(kBlock);
    RSA1024 ours;
    LoadPublic(ours);
    uint8_t out[kBlock], expected[kBlock];
    // The block is read as a big-endian number. One not below the modulus is refused by mbed TLS,
    // and ours must refuse it as well.
    SameOutcome(ours.Public(block.data(), out), out,
                mbedtls_rsa_public(&g_mbedKey, block.data(), expected), expected, ToHex(block));
}

void RsaPrivate(Input& in)
{
    // One bit chooses between the key with CRT values and the one with only n and d. Both ways
    // must give the same result as the one mbed TLS key.
    const bool crt = in.Byte() & 1;
    const Bytes block = in.Take(kBlock);
    RSA1024 ours;
    LoadPrivate(ours, crt);
    uint8_t out[kBlock], expected[kBlock];
    SameOutcome(ours.Private(block.data(), out), out,
                mbedtls_rsa_private(&g_mbedKey, nullptr, nullptr, block.data(), expected),
                expected, ToHex(block));
}

void RsaSignVerify(Input& in)
{
    const Bytes hash = in.Take(RSA1024::kHashSize);
    const Bytes signature = in.Take(kBlock);

    RSA1024 ours;
    LoadPublic(ours);
    const int ourResult = ours.Verify(hash.data(), signature.data());
    // The 32 bytes are taken as a finished hash and not hashed again. An arbitrary signature will
    // nearly always be refused, so this mainly compares refusals.
    const int theirResult = mbedtls_rsa_pkcs1_verify(&g_mbedKey, nullptr, nullptr,
                                                     MBEDTLS_RSA_PUBLIC, MBEDTLS_MD_SHA256,
                                                     32, hash.data(), signature.data());
    FUZZ_CHECK((ourResult == 0) == (theirResult == 0),
               std::to_string(ourResult) + " vs " + std::to_string(theirResult));

    RSA1024 signer;
    LoadPrivate(signer, true);
    uint8_t signed_[kBlock], expected[kBlock];
    FUZZ_CHECK(signer.Sign(hash.data(), signed_) == 0, "Sign");
    FUZZ_CHECK(mbedtls_rsa_pkcs1_sign(&g_mbedKey, nullptr, nullptr, MBEDTLS_RSA_PRIVATE,
                                      MBEDTLS_MD_SHA256, 32, hash.data(), expected) == 0,
               "mbed TLS sign");
    // PKCS #1 v1.5 signatures contain no random part, so two correct implementations agree byte
    // for byte.
    FUZZ_CHECK(std::memcmp(signed_, expected, kBlock) == 0, ToHex(hash));
    // Covers the accepting path of Verify, with ours holding only the public key and signer the
    // private one.
    FUZZ_CHECK(ours.Verify(hash.data(), signed_) == 0, "own signature refused");
}

// A public key from the input: our key check and operation against mbed TLS's.
void RsaOtherKey(Input& in)
{
    // Lengths run from 1 to kBlock for the modulus and 1 to 8 for the exponent; a byte of 10 gives
    // an exponent of 1 + 10 % 8 = 3 bytes.
    const size_t nLength = 1 + in.Byte() % kBlock;
    const size_t eLength = 1 + in.Byte() % 8;
    const Bytes n = in.Take(nLength);
    const Bytes e = in.Take(eLength);
    Bytes block = in.Take(kBlock);

    RSA1024 ours;
    if (ours.SetPublicKey(n.data(), n.size(), e.data(), e.size()) != 0)
        return;
    mbedtls_rsa_context theirs;
    mbedtls_rsa_init(&theirs, MBEDTLS_RSA_PKCS_V15, 0);
    // The operations are compared only for keys mbed TLS accepts too. Its length check matters for
    // the buffers: mbed TLS handles as many bytes as the modulus has without leading zeros, and
    // out and expected are compared over kBlock.
    if (mbedtls_rsa_import_raw(&theirs, n.data(), n.size(), nullptr, 0, nullptr, 0, nullptr, 0,
                               e.data(), e.size()) == 0 &&
        mbedtls_rsa_complete(&theirs) == 0 && mbedtls_rsa_check_pubkey(&theirs) == 0 &&
        mbedtls_rsa_get_len(&theirs) == kBlock) {
        uint8_t out[kBlock], expected[kBlock];
        SameOutcome(ours.Public(block.data(), out), out,
                    mbedtls_rsa_public(&theirs, block.data(), expected), expected,
                    ToHex(n) + " " + ToHex(block));
    }
    mbedtls_rsa_free(&theirs);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init("fuzz_crypto");
    LoadKeys();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    // An empty input reads as 0 and hashes the empty message. Reordering the cases or changing
    // what they read gives saved inputs another meaning.
    switch (in.Byte() % 6) {
    case 0: Sha256(in); break;
    case 1: Aes(in); break;
    case 2: RsaPublic(in); break;
    case 3: RsaPrivate(in); break;
    case 4: RsaSignVerify(in); break;
    default: RsaOtherKey(in); break;
    }
    return 0;
}
