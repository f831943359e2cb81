#include "platform/codepage.h"

#include <array>
#include <cstring>
#include <unordered_map>
#include <wx/strconv.h>

namespace platform {

namespace {

// The code page's table, read once from the system converter a byte at a time, where it is
// exact. Encoding goes through the inverse of that table, never through the system converter
// for whole texts: that one skips some characters it cannot represent (the Unicode tag
// characters) instead of failing, which would alter digests and commands.
struct Cp1252Tables {
    std::array<wchar_t, 256> decode;         // '?' for the bytes the code page leaves undefined
    std::unordered_map<wchar_t, char> encode;  // only defined bytes

    Cp1252Tables()
    {
        wxCSConv system(wxFONTENCODING_CP1252);
        for (unsigned b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            size_t outLength = 0;
            const wxWCharBuffer wide = system.cMB2WC(&byte, 1, &outLength);
            const bool defined = wide.data() && outLength == 1 && !Undefined(b);
            decode[b] = defined ? wide.data()[0] : L'?';
            if (defined)
                encode.emplace(decode[b], byte);
        }
    }

    // Some converters pass these five through as C1 control characters; the code page itself
    // assigns them nothing.
    static bool Undefined(unsigned b)
    {
        return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    }
};

const Cp1252Tables& Tables()
{
    static const Cp1252Tables tables;
    return tables;
}

class Cp1252Conv : public wxMBConv {
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src,
                   size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = std::strlen(src) + 1;
        if (dst) {
            if (srcLen > dstLen)
                return wxCONV_FAILED;
            const auto& decode = Tables().decode;
            for (size_t i = 0; i < srcLen; ++i)
                dst[i] = decode[static_cast<unsigned char>(src[i])];
        }
        return srcLen;
    }

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                     size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = std::wcslen(src) + 1;
        if (dst && srcLen > dstLen)
            return wxCONV_FAILED;
        const auto& encode = Tables().encode;
        for (size_t i = 0; i < srcLen; ++i) {
            const auto found = encode.find(src[i]);
            if (found == encode.end())
                return wxCONV_FAILED;
            if (dst)
                dst[i] = found->second;
        }
        return srcLen;
    }

    wxMBConv* Clone() const override { return new Cp1252Conv; }
};

}  // namespace

wxMBConv& AnsiConv()
{
    static Cp1252Conv conv;
    return conv;
}

std::string ToAnsi(const wxString& text)
{
    if (text.empty())
        return std::string();
    // The text's own length, not the C string's: a character 0 is converted like any other.
    std::string bytes(text.length(), '\0');
    if (AnsiConv().FromWChar(&bytes[0], bytes.size(), text.wc_str(), text.length()) ==
        wxCONV_FAILED)
        return std::string();
    return bytes;
}

wxString UnrepresentableCharacters(const wxString& text)
{
    wxString lacking;
    for (const wxUniChar c : text) {
        const wxString one(c);
        char byte;
        if (AnsiConv().FromWChar(&byte, 1, one.wc_str(), 1) == wxCONV_FAILED &&
            lacking.Find(c) == wxNOT_FOUND)
            lacking += c;
    }
    return lacking;
}

wxString FromAnsi(const char* data, size_t length)
{
    const auto& decode = Tables().decode;
    wxString text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i)
        text += wxUniChar(decode[static_cast<unsigned char>(data[i])]);
    return text;
}

}  // namespace platform
