#pragma once
// SHA-256 message digest over data given in pieces. One object per digest: construct, Update as
// often as needed, Final once; Final wipes the object.

#include <cstdint>
#include <wx/string.h>

class SHA256 {
public:
    SHA256();
    ~SHA256();

    // Adds the bytes; a length of 0 or less adds nothing.
    void Update(const uint8_t* data, int length);
    // Adds the text's Windows-1252 bytes; a text the code page cannot represent adds nothing.
    void Update(const wxString& text);
    // Writes the 32-byte digest and wipes the object (it is not re-initialised).
    void Final(uint8_t digest[32]);

private:
    void Transform(const uint8_t block[64]);

    uint32_t m_countLow;   // bytes added, low 32 bits
    uint32_t m_countHigh;  // carry of the low word
    uint32_t m_state[8];
    uint8_t m_buffer[64];  // the incomplete block; holds m_countLow % 64 bytes
};
