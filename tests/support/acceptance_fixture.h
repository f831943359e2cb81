#pragma once
// Builds acceptance files for tests from the committed templates, with today's date put in,
// and lets a test change single lines before writing the file.

#include <string>
#include <vector>
#include <wx/string.h>

namespace acceptance_testing {

enum class Vehicle { Light, Heavy, Bus };

enum class Encoding { Utf8, Utf8Bom, Latin1, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

const char* VehicleName(Vehicle vehicle);

// ddmmyyyy of today shifted by `days`.
wxString DateText(int days = 0);

class AcceptanceFile {
public:
    explicit AcceptanceFile(Vehicle vehicle);

    // 1-based row of a section header ("[Prenotazione]") or of a key line inside it; 0 if absent.
    int RowOfHeader(const wxString& header) const;
    int RowOf(const wxString& header, const wxString& key) const;

    // Replaces the value of a key of a section. Fails the test when the key is absent.
    void Set(const wxString& header, const wxString& key, const wxString& value);
    void ReplaceRow(int row, const wxString& text);
    void InsertRow(int row, const wxString& text);  // the new line gets that row
    void RemoveRow(int row);
    void Append(const wxString& text);

    const std::vector<wxString>& Lines() const { return m_lines; }

    // The lines joined by `eol`; with a line end after the last line when `finalEol`.
    wxString Text(const wxString& eol = "\r\n", bool finalEol = true) const;
    std::string Bytes(Encoding encoding = Encoding::Utf8, const wxString& eol = "\r\n",
                      bool finalEol = true) const;
    bool Write(const wxString& path, Encoding encoding = Encoding::Utf8,
               const wxString& eol = "\r\n", bool finalEol = true) const;

private:
    std::vector<wxString> m_lines;
};

// Text in the given encoding, with the byte-order mark that encoding implies.
std::string Encode(const wxString& text, Encoding encoding);

}  // namespace acceptance_testing
