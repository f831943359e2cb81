#pragma once
// AES block cipher for 128-, 192- and 256-bit keys, single blocks and CBC mode.
// Usage: construct, SetKey, SetIV, then block or CBC calls; successive CBC calls continue one
// chain until SetIV starts a new one.

#include <cstddef>
#include <cstdint>

class AES {
public:
    AES();

    // 1 on success; 0 for a size other than 128, 192 or 256 bits, leaving the object unchanged.
    int SetKey(const uint8_t* key, int bits);
    void SetIV(const uint8_t iv[16]);

    void EncryptBlock(const uint8_t input[16], uint8_t output[16]) const;
    void DecryptBlock(const uint8_t input[16], uint8_t output[16]) const;

    // CBC over the whole 16-byte blocks of length; output may be the input buffer.
    void EncryptCBC(const uint8_t* input, uint8_t* output, size_t length);
    void DecryptCBC(const uint8_t* input, uint8_t* output, size_t length);

private:
    // The S-boxes, round constants and round tables shared by all objects.
    static void GenerateTables();
    static void EnsureTables();

    uint32_t m_encKeys[64];  // 4 words per round key, first key byte most significant
    uint32_t m_decKeys[64];  // round keys of the equivalent inverse cipher
    int m_rounds;
    uint8_t m_iv[16];        // the CBC chaining value
};
