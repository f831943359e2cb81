// The Windows-1252 converter for everything sent to the tester or hashed. Decoding is checked
// byte by byte against the code page's table, a decoded text must encode back to its bytes,
// and any text must encode to exactly the table's bytes, or to nothing when one character is
// not in the code page.

#include <map>

#include "fuzz_support.h"
#include "platform/codepage.h"

namespace {

constexpr wchar_t kUndefined = 0;

// The upper half's first row; the rest of the code page is ISO-8859-1.
const wchar_t kRow80[32] = {
    0x20AC, kUndefined, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030,     0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122,     0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178};

wchar_t Decoded(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kRow80[byte - 0x80] : static_cast<wchar_t>(byte);
}

const std::map<wxUniChar::value_type, char>& EncodeTable()
{
    static const std::map<wxUniChar::value_type, char> table = [] {
        std::map<wxUniChar::value_type, char> t;
        for (unsigned b = 0; b < 256; ++b)
            if (Decoded(static_cast<unsigned char>(b)) != kUndefined || b == 0)
                t[Decoded(static_cast<unsigned char>(b))] = static_cast<char>(b);
        return t;
    }();
    return table;
}

// The table's encoding of the text; empty when a character is not in the code page.
std::string Expected(const wxString& text)
{
    std::string bytes;
    for (wxUniChar c : text) {
        const auto found = EncodeTable().find(c.GetValue());
        if (found == EncodeTable().end())
            return std::string();
        bytes += found->second;
    }
    return bytes;
}

void CheckEncoding(const wxString& text)
{
    const std::string got = platform::ToAnsi(text);
    const std::string expected = Expected(text);
    FUZZ_CHECK(got == expected, fuzz::Show(text) + " gave " + fuzz::Show(got) + ", table " +
                                    fuzz::Show(expected));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init("fuzz_codepage");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes to text, checked against the table, and back.
    const wxString text = platform::FromAnsi(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(text.length() == size, std::to_string(text.length()));
    std::string back;
    for (size_t i = 0; i < size; ++i) {
        const wchar_t expected = Decoded(data[i]) == kUndefined && data[i] != 0 ? L'?'
                                                                                : Decoded(data[i]);
        FUZZ_CHECK(text[i] == wxUniChar(expected),
                   "byte " + std::to_string(data[i]) + " gave " + fuzz::Show(wxString(text[i])));
        back += expected == L'?' ? '?' : static_cast<char>(data[i]);
    }
    FUZZ_CHECK(platform::ToAnsi(text) == back, fuzz::Show(platform::ToAnsi(text)));

    // Any characters: three bytes make one code point, anywhere in Unicode's range.
    wxString wide;
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const unsigned long c = (data[i] | (data[i + 1] << 8) | (data[i + 2] << 16)) % 0x110000;
        if (c != 0)
            wide += wxUniChar(static_cast<wxUniChar::value_type>(c));
    }
    CheckEncoding(wide);
    // The same, with the code page's own characters around it.
    CheckEncoding(text + wide + text);
    return 0;
}
