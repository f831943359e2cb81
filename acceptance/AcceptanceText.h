#pragma once
// Reading acceptance files. Both readers of the format, the line list and the INI lookups, take
// their text from ReadAcceptanceText, so they always see the same characters: the encoding is
// told by a byte-order mark (UTF-8, UTF-16 LE/BE, UTF-32 LE/BE), else the bytes are UTF-8, else
// ISO-8859-1.

#include <memory>
#include <string>
#include <vector>
#include <wx/string.h>
#include <wx/textfile.h>

class wxFileConfig;

namespace acceptance {

enum class ReadStatus {
    Ok,
    CannotOpen,    // missing, not a regular file, or a read error
    CannotDecode,  // the bytes are not text in the encoding their byte-order mark names
};

// The decoded text of the file. wxString holds UTF-32 here, so a large file is large in
// memory: the readers work on this one buffer and copy out only what they keep.
ReadStatus ReadAcceptanceText(const wxString& path, std::wstring& text);

// Splits text into lines as wxTextFile does: CR LF, LF or CR end a line; the last line needs
// no line end. Calls add(start, length, type) for each line.
template <typename AddLine>
void SplitLines(const std::wstring& text, AddLine add)
{
    const wchar_t* const data = text.data();
    const size_t size = text.size();
    size_t start = 0;
    for (size_t p = 0; p < size; ++p) {
        const wchar_t c = data[p];
        if (c != L'\r' && c != L'\n')
            continue;
        wxTextFileType type = wxTextFileType_Unix;
        if (c == L'\r')
            type = (p + 1 < size && data[p + 1] == L'\n') ? wxTextFileType_Dos : wxTextFileType_Mac;
        add(data + start, p - start, type);
        if (type == wxTextFileType_Dos)
            ++p;
        start = p + 1;
    }
    if (start < size)
        add(data + start, size - start, wxTextFileType_None);
}

// A wxTextFile whose Open reads through ReadAcceptanceText. The framework's own reading accepts
// an undecodable file of up to four bytes as empty and is slow on very large files.
class AcceptanceTextFile : public wxTextFile {
public:
    AcceptanceTextFile() = default;

protected:
    bool OnOpen(const wxString& name, wxTextBufferOpenMode mode) override;
    bool OnRead(const wxMBConv& conv) override;
    bool OnClose() override { return true; }
};

// The INI groups and entries a caller will read.
struct IniGroup {
    wxString name;
    std::vector<wxString> keys;
};

// The file read by the framework's INI reader (wxFileConfig), for the given groups and entries;
// null when the file cannot be opened or read. A file that cannot be decoded reads as empty.
//
// The reader is handed only what the caller will look up, found by the reader's own rules
// (leading blanks, comments, backslash escapes in names, group paths, names compared without
// regard to case, the last of repeated entries wins); values are left for it to unescape. Fed
// whole, it stops at the first NUL character, misreads UTF-16 and UTF-32, and its group and
// entry tables grow quadratically, which a hostile file can turn into a hang. An entry name with
// the reader's immutable-entry prefix ("!Versione") is read as the name without it, and the
// first such line holds against any later line for that name.
std::unique_ptr<wxFileConfig> OpenAcceptanceConfig(const wxString& path,
                                                   const std::vector<IniGroup>& wanted);

}  // namespace acceptance
