#include "acceptance/AcceptanceText.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

namespace acceptance {

namespace {

// The whole file as bytes. Only regular files: a FIFO would block the GUI thread and a
// directory has no text.
bool ReadBytes(const wxString& path, std::string& bytes)
{
    const int fd = ::open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.clear();
        bytes.reserve(static_cast<size_t>(info.st_size));
        char block[65536];
        for (;;) {
            const ssize_t got = ::read(fd, block, sizeof block);
            if (got > 0) {
                bytes.append(block, static_cast<size_t>(got));
            } else if (got == 0) {
                break;
            } else if (errno != EINTR) {
                ok = false;
                break;
            }
        }
    }
    ::close(fd);
    return ok;
}

bool Decode(const std::string& bytes, std::wstring& text)
{
    text.clear();
    if (bytes.empty())
        return true;
    // A byte-order mark alone is an empty text (the converter would call it undecodable).
    static const char* const marks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (const char* mark : marks)
        if (bytes == mark)
            return true;
    if (bytes == std::string("\xFF\xFE\0\0", 4) || bytes == std::string("\0\0\xFE\xFF", 4))
        return true;
    // The fallback named explicitly, so a process-wide change of wxConvAuto's default cannot
    // change how acceptance files read.
    wxConvAuto conv(wxFONTENCODING_ISO8859_1);
    const size_t length = conv.ToWChar(nullptr, 0, bytes.data(), bytes.size());
    if (length == wxCONV_FAILED)
        return false;
    text.resize(length);
    if (length && conv.ToWChar(&text[0], length, bytes.data(), bytes.size()) == wxCONV_FAILED) {
        text.clear();
        return false;
    }
    return true;
}

// Hands native wide text to wxFileConfig unchanged, up to the first NUL. wxFileConfig converts
// one byte more than its stream held, so the text carries its own terminator.
class WideTextConv : public wxMBConv {
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src,
                   size_t srcLen = wxNO_LEN) const override
    {
        const size_t available = srcLen == wxNO_LEN ? size_t(-1) : srcLen / sizeof(wchar_t);
        size_t count = 0;
        bool terminated = false;
        while (count < available) {
            wchar_t c;
            memcpy(&c, src + count * sizeof(wchar_t), sizeof c);
            if (dst) {
                if (count >= dstLen)
                    return wxCONV_FAILED;
                dst[count] = c;
            }
            ++count;
            if (c == L'\0') {
                terminated = true;
                break;
            }
        }
        if (!terminated && srcLen == wxNO_LEN)
            return wxCONV_FAILED;
        return count;
    }

    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                     size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = wcslen(src) + 1;
        const size_t bytes = srcLen * sizeof(wchar_t);
        if (dst) {
            if (bytes > dstLen)
                return wxCONV_FAILED;
            memcpy(dst, src, bytes);
        }
        return bytes;
    }

    size_t GetMBNulLen() const override { return sizeof(wchar_t); }
    wxMBConv* Clone() const override { return new WideTextConv; }
};

// Entry and group names as wxFileConfig takes them: a backslash keeps the next character.
wxString UnescapeName(const wxString& text)
{
    wxString name;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        if (*it == '\\' && ++it == text.end())
            break;
        name += *it;
    }
    return name;
}

// The path components of a group header as wxFileConfig resolves it.
std::vector<wxString> GroupPath(const wxString& name)
{
    std::vector<wxString> parts;
    wxString current;
    for (size_t i = 0; i <= name.length(); ++i) {
        if (i == name.length() || name[i] == '/') {
            if (current == wxS("..")) {
                if (!parts.empty())
                    parts.pop_back();
            } else if (!current.empty() && current != wxS(".")) {
                parts.push_back(current);
            }
            current.clear();
        } else {
            current += name[i];
        }
    }
    return parts;
}

int FindNoCase(const std::vector<wxString>& names, const wxString& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].IsSameAs(name, false))
            return static_cast<int>(i);
    return -1;
}

}  // namespace

ReadStatus ReadAcceptanceText(const wxString& path, std::wstring& text)
{
    std::string bytes;
    if (!ReadBytes(path, bytes))
        return ReadStatus::CannotOpen;
    return Decode(bytes, text) ? ReadStatus::Ok : ReadStatus::CannotDecode;
}

bool AcceptanceTextFile::OnOpen(const wxString&, wxTextBufferOpenMode mode)
{
    // Only reading: the file itself is never changed.
    return mode == ReadAccess;
}

bool AcceptanceTextFile::OnRead(const wxMBConv&)
{
    std::wstring text;
    if (ReadAcceptanceText(GetName(), text) != ReadStatus::Ok)
        return false;
    SplitLines(text, [this](const wchar_t* start, size_t length, wxTextFileType type) {
        // Built in place: AddLine would copy every line once more.
        AddLine(wxString(), type);
        GetLine(GetLineCount() - 1).assign(start, length);
    });
    return true;
}

std::unique_ptr<wxFileConfig> OpenAcceptanceConfig(const wxString& path,
                                                   const std::vector<IniGroup>& wanted)
{
    std::wstring text;
    const ReadStatus status = ReadAcceptanceText(path, text);
    if (status == ReadStatus::CannotOpen)
        return nullptr;

    std::vector<wxString> groupNames;
    for (const IniGroup& group : wanted)
        groupNames.push_back(group.name);
    std::vector<bool> groupSeen(wanted.size(), false);
    // values[g][k]: the raw text after '=' of the last line for that entry, if any.
    std::vector<std::vector<std::unique_ptr<wxString>>> values(wanted.size());
    std::vector<std::vector<bool>> fixed(wanted.size());  // set by an immutable "!" entry
    for (size_t g = 0; g < wanted.size(); ++g) {
        values[g].resize(wanted[g].keys.size());
        fixed[g].resize(wanted[g].keys.size(), false);
    }

    int current = -1;  // the wanted group the lines belong to, -1 for any other
    SplitLines(text, [&](const wchar_t* line, size_t end, wxTextFileType) {
        size_t p = 0;
        while (p < end && wxIsspace(line[p]))
            ++p;
        if (p == end || line[p] == L';' || line[p] == L'#')
            return;
        if (line[p] == L'[') {
            size_t close = p + 1;
            while (close < end && line[close] != L']') {
                if (line[close] == L'\\' && ++close == end)
                    break;
                ++close;
            }
            if (close >= end)
                return;  // no closing bracket: the reader skips the line
            const std::vector<wxString> parts =
                GroupPath(UnescapeName(wxString(line + p + 1, close - p - 1)));
            current = -1;
            if (parts.empty())
                return;
            const int g = FindNoCase(groupNames, parts[0]);
            if (g < 0)
                return;
            groupSeen[g] = true;  // a deeper header creates the group as well
            if (parts.size() == 1)
                current = g;
            return;
        }
        if (current < 0)
            return;
        size_t eq = p;
        while (eq < end && line[eq] != L'=') {
            if (line[eq] == L'\\' && ++eq == end)
                break;
            ++eq;
        }
        if (eq >= end)
            return;
        wxString rawName(line + p, eq - p);
        wxString name = UnescapeName(rawName.Trim(true));
        // The reader takes "!Name" as Name, marked immutable: later lines cannot change it.
        const bool immutable = name.StartsWith(wxS("!"));
        if (immutable)
            name.erase(0, 1);
        const int k = FindNoCase(wanted[current].keys, name);
        if (k < 0 || fixed[current][k])
            return;
        values[current][k].reset(new wxString(line + eq + 1, end - eq - 1));
        fixed[current][k] = immutable;
    });

    wxString condensed;
    for (size_t g = 0; g < wanted.size(); ++g) {
        if (!groupSeen[g])
            continue;
        condensed << '[' << wanted[g].name << "]\n";
        for (size_t k = 0; k < wanted[g].keys.size(); ++k) {
            if (!values[g][k])
                continue;
            wxString value = *values[g][k];
            // A NUL would end the reader's text; no value the callers compare can hold one.
            value.Replace(wxString(wxUniChar(0)), wxString(wxUniChar(0xFFFD)));
            condensed << wanted[g].keys[k] << '=' << value << '\n';
        }
    }

    const std::wstring wide = condensed.ToStdWstring();
    std::string raw(reinterpret_cast<const char*>(wide.c_str()),
                    (wide.size() + 1) * sizeof(wchar_t));
    wxMemoryInputStream stream(raw.data(), raw.size());
    wxLogNull quiet;  // the reader's complaints about the text are not for the user
    return std::unique_ptr<wxFileConfig>(new wxFileConfig(stream, WideTextConv()));
}

}  // namespace acceptance
