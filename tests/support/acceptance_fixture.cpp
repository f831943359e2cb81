/*
 * Builds acceptance files for tests out of one template per vehicle, held in memory as lines
 * without their line ends. The constructor loads the template and fills in today's date; tests
 * then find rows by section header and key, edit them, and get the result as text, as encoded
 * bytes or as a file on disk. Rows count from 1, and 0 means not found. Inserting or removing a
 * row shifts those after it, so row numbers found earlier must be looked up again.
 */
#include "support/acceptance_fixture.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include "support/test_support.h"

namespace acceptance_testing {

// The name is also the template's file name, as in "light.acc", so the two must change together.
const char* VehicleName(Vehicle vehicle)
{
    switch (vehicle) {
    case Vehicle::Light: return "light";
    case Vehicle::Heavy: return "heavy";
    case Vehicle::Bus: return "bus";
    }
    return "";
}

// Day, month and year as eight digits, such as "05032024" for 5 March 2024; a negative count gives
// a past date.
wxString DateText(int days)
{
    return (wxDateTime::Today() + wxDateSpan::Days(days)).Format("%d%m%Y");
}

AcceptanceFile::AcceptanceFile(Vehicle vehicle)
{
    const std::string bytes = testing_support::ReadBytes(
        testing_support::FixturePath(wxString("acceptance/") + VehicleName(vehicle) + ".acc"));
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // Bytes that are not valid UTF-8 also convert to an empty string and fail here. ASSERT_FALSE
    // cannot be used, since it returns from the function and a constructor does not allow that.
    EXPECT_FALSE(text.empty()) << "missing template for " << VehicleName(vehicle);
    text.Replace("@TODAY@", DateText());
    wxString line;
    for (wxUniChar c : text) {
        if (c == '\n') {
            m_lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no newline; a template ending in a newline gains no extra empty
    // row.
    if (!line.empty())
        m_lines.push_back(line);
}

int AcceptanceFile::RowOfHeader(const wxString& header) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i] == header)
            return static_cast<int>(i + 1);
    return 0;
}

int AcceptanceFile::RowOf(const wxString& header, const wxString& key) const
{
    const int start = RowOfHeader(header);
    if (!start)
        return 0;
    // The header's row, counted from 1, is already the index of the line after it. The search ends
    // at the next "[" so that a like-named key of a later section is not taken.
    for (size_t i = start; i < m_lines.size() && !m_lines[i].StartsWith("["); ++i)
        if (m_lines[i].StartsWith(key + "="))
            return static_cast<int>(i + 1);
    return 0;
}

void AcceptanceFile::Set(const wxString& header, const wxString& key, const wxString& value)
{
    const int row = RowOf(header, key);
    // Stops before row 0 would index m_lines at -1. The assertion leaves this method only, and the
    // calling test runs on.
    ASSERT_NE(row, 0) << "no key " << key << " in " << header;
    m_lines[row - 1] = key + "=" + value;
}

void AcceptanceFile::ReplaceRow(int row, const wxString& text)
{
    ASSERT_TRUE(row >= 1 && static_cast<size_t>(row) <= m_lines.size());
    m_lines[row - 1] = text;
}

void AcceptanceFile::InsertRow(int row, const wxString& text)
{
    // One past the end is allowed here: with 5 lines, row 6 appends.
    ASSERT_TRUE(row >= 1 && static_cast<size_t>(row) <= m_lines.size() + 1);
    m_lines.insert(m_lines.begin() + (row - 1), text);
}

void AcceptanceFile::RemoveRow(int row)
{
    ASSERT_TRUE(row >= 1 && static_cast<size_t>(row) <= m_lines.size());
    m_lines.erase(m_lines.begin() + (row - 1));
}

void AcceptanceFile::Append(const wxString& text)
{
    m_lines.push_back(text);
}

wxString AcceptanceFile::Text(const wxString& eol, bool finalEol) const
{
    wxString text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        text += m_lines[i];
        if (finalEol || i + 1 < m_lines.size())
            text += eol;
    }
    return text;
}

std::string AcceptanceFile::Bytes(Encoding encoding, const wxString& eol, bool finalEol) const
{
    return Encode(Text(eol, finalEol), encoding);
}

bool AcceptanceFile::Write(const wxString& path, Encoding encoding, const wxString& eol,
                           bool finalEol) const
{
    return testing_support::WriteBytes(path, Bytes(encoding, eol, finalEol));
}

namespace {

void PutUnit(std::string& out, uint32_t unit, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i) {
        // For 0xFEFF in two bytes, big-endian shifts by 8 then 0 and gives FE FF; little-endian
        // gives FF FE.
        const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
        out += static_cast<char>((unit >> shift) & 0xFF);
    }
}

}  // namespace

std::string Encode(const wxString& text, Encoding encoding)
{
    std::string out;
    switch (encoding) {
    case Encoding::Utf8Bom:
        out = "\xEF\xBB\xBF";
        [[fallthrough]];
    case Encoding::Utf8: {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        out.append(utf8.data(), utf8.length());
        return out;
    }
    case Encoding::Latin1:
        for (wxUniChar c : text)
            out += static_cast<char>(c.GetValue() <= 0xFF ? c.GetValue() : '?');
        return out;
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        const bool big = encoding == Encoding::Utf16BE;
        PutUnit(out, 0xFEFF, 2, big);
        for (wxUniChar c : text) {
            uint32_t v = c.GetValue();
            // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which becomes D83D
            // and DE00.
            if (v > 0xFFFF) {
                v -= 0x10000;
                PutUnit(out, 0xD800 + (v >> 10), 2, big);
                PutUnit(out, 0xDC00 + (v & 0x3FF), 2, big);
            } else {
                PutUnit(out, v, 2, big);
            }
        }
        return out;
    }
    case Encoding::Utf32LE:
    case Encoding::Utf32BE: {
        const bool big = encoding == Encoding::Utf32BE;
        PutUnit(out, 0xFEFF, 4, big);
        for (wxUniChar c : text)
            PutUnit(out, c.GetValue(), 4, big);
        return out;
    }
    }
    return out;
}

}  // namespace acceptance_testing
