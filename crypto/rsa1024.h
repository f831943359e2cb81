#pragma once
// RSA on 128-byte blocks (most significant byte first) and RSASSA-PKCS1-v1_5 signatures over a
// SHA-256 digest. Every operation returns 0 on success or one of the error numbers below.
// Usage: construct, load one key, then operations.

#include <cstddef>
#include <cstdint>
#include <mbedtls/bignum.h>

class RSA1024 {
public:
    enum {
        kOk = 0,
        kBadInput = 1,          // missing buffer, zero length, or an input block not below N
        kBadPadding = 2,        // Verify: not a signature block
        kBadPublicKey = 4,      // CheckPublicKey failed
        kPublicFailed = 5,      // OR-ed with the bignum error
        kPrivateFailed = 6,     // OR-ed with the bignum error
        kDigestMismatch = 7,    // Verify: DigestInfo or digest differs
    };
    static constexpr size_t kBlockSize = 128;
    static constexpr size_t kHashSize = 32;

    RSA1024();
    ~RSA1024();
    RSA1024(const RSA1024&) = delete;
    RSA1024& operator=(const RSA1024&) = delete;

    // Frees (and so wipes) every number, the cached values included.
    void Free();

    int CheckPublicKey() const;
    // Components are unsigned big-endian byte strings. A failed import returns the bignum
    // module's error unchanged.
    int SetPublicKey(const uint8_t* n, size_t nLength, const uint8_t* e, size_t eLength);
    int SetPrivateKey(const uint8_t* n, size_t nLength, const uint8_t* d, size_t dLength);
    // The CRT form; E is not needed for signing.
    int SetPrivateKey(const uint8_t* n, size_t nLength, const uint8_t* d, size_t dLength,
                      const uint8_t* p, size_t pLength, const uint8_t* q, size_t qLength,
                      const uint8_t* dp, size_t dpLength, const uint8_t* dq, size_t dqLength,
                      const uint8_t* qp, size_t qpLength);

    int Public(const uint8_t input[kBlockSize], uint8_t output[kBlockSize]);
    // input and output may be the same buffer.
    int Private(const uint8_t input[kBlockSize], uint8_t output[kBlockSize]);

    int Sign(const uint8_t hash[kHashSize], uint8_t signature[kBlockSize]);
    int Verify(const uint8_t hash[kHashSize], const uint8_t signature[kBlockSize]);

private:
    // A new key makes the Montgomery values cached for the old moduli useless.
    void DropCachedValues();

    mbedtls_mpi m_N;
    mbedtls_mpi m_E;
    mbedtls_mpi m_D;
    mbedtls_mpi m_P;
    mbedtls_mpi m_Q;
    mbedtls_mpi m_DP;  // D mod (P - 1)
    mbedtls_mpi m_DQ;  // D mod (Q - 1)
    mbedtls_mpi m_QP;  // Q^-1 mod P
    mbedtls_mpi m_RN;  // cached by the bignum module for exponentiation mod N
    mbedtls_mpi m_RP;  // ... mod P
    mbedtls_mpi m_RQ;  // ... mod Q
    int m_crt;         // 1 when the private key was loaded in CRT form
};
