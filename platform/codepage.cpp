#include "platform/codepage.h"

#include <array>
#include <wx/strconv.h>

namespace platform {

wxMBConv& AnsiConv()
{
    static wxCSConv conv(wxFONTENCODING_CP1252);
    return conv;
}

std::string ToAnsi(const wxString& text)
{
    if (text.empty())
        return std::string();
    // The text's own length, not the C string's: a character 0 is converted like any other.
    size_t outLength = 0;
    const wxCharBuffer bytes = AnsiConv().cWC2MB(text.wc_str(), text.length(), &outLength);
    if (!bytes.data() || outLength == wxCONV_FAILED)
        return std::string();
    return std::string(bytes.data(), outLength);
}

namespace {

// One decoded character per byte value, built once; undefined bytes map to '?'.
const std::array<wxUniChar, 256>& DecodeTable()
{
    static const std::array<wxUniChar, 256> table = [] {
        std::array<wxUniChar, 256> t;
        for (unsigned b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            size_t outLength = 0;
            const wxWCharBuffer wide = AnsiConv().cMB2WC(&byte, 1, &outLength);
            t[b] = (wide.data() && outLength == 1) ? wxUniChar(wide.data()[0]) : wxUniChar('?');
        }
        return t;
    }();
    return table;
}

}  // namespace

wxString FromAnsi(const char* data, size_t length)
{
    const auto& table = DecodeTable();
    wxString text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i)
        text += table[static_cast<unsigned char>(data[i])];
    return text;
}

}  // namespace platform
