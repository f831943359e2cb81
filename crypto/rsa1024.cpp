/*
 * Does RSA signing and signature checking on 128-byte blocks with the mbedtls bignum functions. A
 * key setter clears the cached Montgomery values and imports the numbers; Sign then builds a
 * padded block and passes it to Private, while Verify passes the signature to Public and checks
 * the recovered block region by region. Private picks its path by m_crt, which successful private
 * key imports and Free set. Operations fill the cached values inside the object, so two threads
 * must not use one object at once without a lock.
 */
#include "crypto/rsa1024.h"

#include <cstring>
#include <initializer_list>

namespace {

// DER prefix of the DigestInfo for SHA-256 (RFC 8017, 9.2 note 1).
const uint8_t kSha256DigestInfo[19] = {
    0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
    0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20,
};
// The block is 0x00, 0x01, 0xFF at 2 to 75, 0x00 at 76, the 19 prefix bytes at 77 to 95 and the
// digest at 96 to 127; 96 + 32 fills kBlockSize exactly.
const size_t kPaddingEnd = 76;                            // the 0x00 after 74 bytes of 0xFF
const size_t kDigestInfoStart = kPaddingEnd + 1;          // 77
const size_t kHashStart = kDigestInfoStart + sizeof(kSha256DigestInfo);  // 96

struct Component {
    mbedtls_mpi* x;
    const uint8_t* bytes;
    size_t length;
};

// Imports in order and returns the first import error. The bignum module would read a missing
// buffer of non-zero length without looking; that is refused with the module's own error.
int ImportAll(std::initializer_list<Component> components)
{
    for (const Component& c : components) {
        const int ret = (!c.bytes && c.length > 0) ? MBEDTLS_ERR_MPI_BAD_INPUT_DATA
                                                   : mbedtls_mpi_read_binary(c.x, c.bytes, c.length);
        if (ret != 0)
            return ret;
    }
    return 0;
}

// Frees the temporaries of one operation on every path.
struct Temporaries {
    mbedtls_mpi t, t1, t2;
    Temporaries()
    {
        // The destructor frees all three whatever happens, so they must be initialised before any
        // step that can return early.
        mbedtls_mpi_init(&t);
        mbedtls_mpi_init(&t1);
        mbedtls_mpi_init(&t2);
    }
    ~Temporaries()
    {
        mbedtls_mpi_free(&t2);
        mbedtls_mpi_free(&t1);
        mbedtls_mpi_free(&t);
    }
};

}  // namespace

RSA1024::RSA1024() : m_crt(0)
{
    for (mbedtls_mpi* x : {&m_N, &m_E, &m_D, &m_P, &m_Q, &m_DP, &m_DQ, &m_QP, &m_RN, &m_RP, &m_RQ})
        mbedtls_mpi_init(x);
}

RSA1024::~RSA1024()
{
    Free();
}

void RSA1024::Free()
{
    for (mbedtls_mpi* x : {&m_RQ, &m_RP, &m_RN, &m_QP, &m_DQ, &m_DP, &m_Q, &m_P, &m_D, &m_E, &m_N})
        mbedtls_mpi_free(x);
    m_crt = 0;
}

void RSA1024::DropCachedValues()
{
    // A freed number has a null p, which tells mbedtls_mpi_exp_mod to compute the value again. A
    // leftover one would be used as it is and give wrong results under a new modulus.
    for (mbedtls_mpi* x : {&m_RQ, &m_RP, &m_RN})
        mbedtls_mpi_free(x);
}

int RSA1024::CheckPublicKey() const
{
    // p is null before the first import and again after Free.
    if (!m_N.p || !m_E.p)
        return kBadPublicKey;
    // Montgomery exponentiation needs an odd modulus. An odd exponent of at least 2 bits is 3 or
    // more, so 1 is refused below.
    if (mbedtls_mpi_get_bit(&m_N, 0) == 0 || mbedtls_mpi_get_bit(&m_E, 0) == 0)
        return kBadPublicKey;
    const size_t nBits = mbedtls_mpi_bitlen(&m_N);
    const size_t eBits = mbedtls_mpi_bitlen(&m_E);
    if (nBits < 128 || nBits > 4096 || eBits < 2 || eBits > 64)
        return kBadPublicKey;
    return kOk;
}

int RSA1024::SetPublicKey(const uint8_t* n, size_t nLength, const uint8_t* e, size_t eLength)
{
    if (!n || !e || nLength == 0 || eLength == 0)
        return kBadInput;
    DropCachedValues();
    const int ret = ImportAll({{&m_N, n, nLength}, {&m_E, e, eLength}});
    return ret != 0 ? ret : CheckPublicKey();
}

int RSA1024::SetPrivateKey(const uint8_t* n, size_t nLength, const uint8_t* d, size_t dLength)
{
    if (!n || !d || nLength == 0 || dLength == 0)
        return kBadInput;
    DropCachedValues();
    const int ret = ImportAll({{&m_N, n, nLength}, {&m_D, d, dLength}});
    // Switches only after both imports succeed. Private then works from D and N alone, whatever P
    // and Q remain from an earlier key.
    if (ret == 0)
        m_crt = 0;
    return ret;
}

int RSA1024::SetPrivateKey(const uint8_t* n, size_t nLength, const uint8_t* d, size_t dLength,
                           const uint8_t* p, size_t pLength, const uint8_t* q, size_t qLength,
                           const uint8_t* dp, size_t dpLength, const uint8_t* dq, size_t dqLength,
                           const uint8_t* qp, size_t qpLength)
{
    DropCachedValues();
    const int ret = ImportAll({{&m_N, n, nLength}, {&m_D, d, dLength}, {&m_P, p, pLength},
                               {&m_Q, q, qLength}, {&m_DP, dp, dpLength}, {&m_DQ, dq, dqLength},
                               {&m_QP, qp, qpLength}});
    if (ret == 0)
        m_crt = 1;
    return ret;
}

int RSA1024::Public(const uint8_t input[kBlockSize], uint8_t output[kBlockSize])
{
    Temporaries tmp;
    int ret = mbedtls_mpi_read_binary(&tmp.t, input, kBlockSize);
    if (ret != 0)
        return kPublicFailed | ret;
    // RSA is defined only for values below N. Without a loaded modulus N is zero, so every block
    // is refused here.
    if (mbedtls_mpi_cmp_mpi(&tmp.t, &m_N) >= 0)
        return kBadInput;
    ret = mbedtls_mpi_exp_mod(&tmp.t, &tmp.t, &m_E, &m_N, &m_RN);
    if (ret == 0)
        ret = mbedtls_mpi_write_binary(&tmp.t, output, kBlockSize);
    // mbedtls errors are negative and stay negative after the OR, which keeps them apart from the
    // small positive codes: -4 | 5 gives -3.
    return ret == 0 ? kOk : (kPublicFailed | ret);
}

int RSA1024::Private(const uint8_t input[kBlockSize], uint8_t output[kBlockSize])
{
    Temporaries tmp;
    int ret = mbedtls_mpi_read_binary(&tmp.t, input, kBlockSize);
    if (ret != 0)
        return kPrivateFailed | ret;
    if (mbedtls_mpi_cmp_mpi(&tmp.t, &m_N) >= 0)
        return kBadInput;

#define RSA_STEP(call) \
    if ((ret = (call)) != 0) return kPrivateFailed | ret
    if (m_crt) {
        // t must keep the input until both exponentiations are done; only then is it reused for
        // the recombination.
        RSA_STEP(mbedtls_mpi_exp_mod(&tmp.t1, &tmp.t, &m_DP, &m_P, &m_RP));
        RSA_STEP(mbedtls_mpi_exp_mod(&tmp.t2, &tmp.t, &m_DQ, &m_Q, &m_RQ));
        // Garner: t = t2 + q * ((t1 - t2) * qp mod p)
        RSA_STEP(mbedtls_mpi_sub_mpi(&tmp.t, &tmp.t1, &tmp.t2));
        RSA_STEP(mbedtls_mpi_mul_mpi(&tmp.t1, &tmp.t, &m_QP));
        // The difference t1 - t2 may be negative, but this remainder lies in 0 to P - 1. With p =
        // 5, q = 3, qp = 2, t1 = 1 and t2 = 2: -1 * 2 = -2, which is 3 mod 5, and 2 + 3 * 3 = 11,
        // which is 1 mod 5 and 2 mod 3.
        RSA_STEP(mbedtls_mpi_mod_mpi(&tmp.t, &tmp.t1, &m_P));
        RSA_STEP(mbedtls_mpi_mul_mpi(&tmp.t1, &tmp.t, &m_Q));
        RSA_STEP(mbedtls_mpi_add_mpi(&tmp.t, &tmp.t2, &tmp.t1));
    } else {
        RSA_STEP(mbedtls_mpi_exp_mod(&tmp.t, &tmp.t, &m_D, &m_N, &m_RN));
    }
    // Fills unused leading bytes with zeros and fails if the value needs more than 128 bytes.
    RSA_STEP(mbedtls_mpi_write_binary(&tmp.t, output, kBlockSize));
#undef RSA_STEP
    return kOk;
}

int RSA1024::Sign(const uint8_t hash[kHashSize], uint8_t signature[kBlockSize])
{
    // The block is built in the output buffer and transformed in place. Its leading 0x00 keeps the
    // number below 2^1016, and so below any 1024-bit N.
    signature[0] = 0x00;
    signature[1] = 0x01;
    std::memset(signature + 2, 0xff, kPaddingEnd - 2);
    signature[kPaddingEnd] = 0x00;
    std::memcpy(signature + kDigestInfoStart, kSha256DigestInfo, sizeof(kSha256DigestInfo));
    std::memcpy(signature + kHashStart, hash, kHashSize);
    return Private(signature, signature);
}

int RSA1024::Verify(const uint8_t hash[kHashSize], const uint8_t signature[kBlockSize])
{
    uint8_t block[kBlockSize];
    const int ret = Public(signature, block);
    if (ret != 0)
        return ret;
    // Together with the loop and the two comparisons below, this covers all 128 bytes, so nothing
    // in the block goes unchecked.
    if (block[0] != 0x00 || block[1] != 0x01 || block[kPaddingEnd] != 0x00)
        return kBadPadding;
    for (size_t i = 2; i < kPaddingEnd; ++i)
        if (block[i] != 0xff)
            return kBadPadding;
    if (std::memcmp(block + kDigestInfoStart, kSha256DigestInfo, sizeof(kSha256DigestInfo)) != 0 ||
        std::memcmp(block + kHashStart, hash, kHashSize) != 0)
        return kDigestMismatch;
    return kOk;
}
