#include "app/settingsfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>
#include <wx/convauto.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "app/languageids.h"

const wxChar* const kDefaultDirFar = wxS("C:\\TAVO\\DIR_FAR");

namespace {

// Reads like wxConvAuto, writes UTF-8. wxConvAuto writes in the encoding it detected but without
// the byte-order mark, and UTF-16 without its mark is no longer readable: every setting would be
// lost at the next start.
class SettingsConv : public wxMBConv {
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src,
                   size_t srcLen = wxNO_LEN) const override
    {
        return m_read.ToWChar(dst, dstLen, src, srcLen);
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                     size_t srcLen = wxNO_LEN) const override
    {
        return wxConvUTF8.FromWChar(dst, dstLen, src, srcLen);
    }
    size_t GetMBNulLen() const override { return m_read.GetMBNulLen(); }
    wxMBConv* Clone() const override { return new SettingsConv; }

private:
    wxConvAuto m_read;
};

bool IsScalarValue(wchar_t c)
{
    const unsigned long value = static_cast<unsigned long>(c);
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Whether the file, when there is one, reads as text. The framework would take text that does
// not decode after a byte-order mark for an empty file (and overwrite it at the next write),
// and the converters let a lone surrogate or a value beyond Unicode through, which cannot be
// written back. A file without a mark always decodes (as Latin-1 when it is no UTF-8).
bool ReadsAsText(const wxString& iniPath)
{
    if (!wxFileExists(iniPath))
        return true;
    wxFFile file(iniPath, "rb");
    std::vector<char> bytes;
    if (!file.IsOpened())
        return false;
    char block[4096];
    for (size_t got; (got = file.Read(block, sizeof block)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    if (file.Error())
        return false;
    if (bytes.empty())
        return true;
    // Empty but for its mark (which the converter, missing the text after it, does not take).
    for (wxBOM mark : {wxBOM_UTF32BE, wxBOM_UTF32LE, wxBOM_UTF16BE, wxBOM_UTF16LE, wxBOM_UTF8}) {
        size_t length = 0;
        const char* chars = wxConvAuto::GetBOMChars(mark, &length);
        if (bytes.size() == length && std::equal(bytes.begin(), bytes.end(), chars))
            return true;
    }

    const SettingsConv conv;
    const size_t length = conv.ToWChar(nullptr, 0, bytes.data(), bytes.size());
    if (length == wxCONV_FAILED)
        return false;
    std::vector<wchar_t> text(length + 1);
    if (conv.ToWChar(text.data(), text.size(), bytes.data(), bytes.size()) == wxCONV_FAILED)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (!IsScalarValue(text[i]))
            return false;
    return true;
}

// UTF-8 with each character U+0000 inside the text as the byte 0xFF, which UTF-8 never holds:
// the framework hands each line over as a string ended by its first zero byte, and the rest of a
// line holding one, its line end with it, would be lost.
class LineConv : public wxMBConv {
public:
    size_t ToWChar(wchar_t*, size_t, const char*, size_t = wxNO_LEN) const override
    {
        return wxCONV_FAILED;
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src,
                     size_t srcLen = wxNO_LEN) const override
    {
        if (srcLen == wxNO_LEN)
            srcLen = wxWcslen(src) + 1;
        const bool closed = srcLen > 0 && src[srcLen - 1] == L'\0';
        const size_t end = closed ? srcLen - 1 : srcLen;
        std::string bytes;
        for (size_t start = 0; start <= end;) {
            size_t stop = start;
            while (stop < end && src[stop] != L'\0')
                ++stop;
            const size_t size = wxConvUTF8.FromWChar(nullptr, 0, src + start, stop - start);
            if (size == wxCONV_FAILED)
                return wxCONV_FAILED;
            const size_t at = bytes.size();
            bytes.resize(at + size);
            if (size > 0)
                wxConvUTF8.FromWChar(&bytes[at], size, src + start, stop - start);
            if (stop < end)
                bytes += '\xFF';
            start = stop + 1;
        }
        if (closed)
            bytes += '\0';
        if (dst) {
            if (dstLen < bytes.size())
                return wxCONV_FAILED;
            std::copy(bytes.begin(), bytes.end(), dst);
        }
        return bytes.size();
    }
    wxMBConv* Clone() const override { return new LineConv; }
};

// The entries as the file's text; false when they cannot be written as text.
bool Text(wxFileConfig& config, std::string& bytes)
{
    wxMemoryOutputStream text;
    if (!config.Save(text, LineConv()))
        return false;
    bytes.assign(text.GetLength(), '\0');
    text.CopyTo(&bytes[0], bytes.size());
    std::replace(bytes.begin(), bytes.end(), '\xFF', '\0');
    return true;
}

// Puts `bytes` in place of the file at `path` through a fresh file beside it, renamed over it
// once complete, so the file is either the old one or the whole new one. The fresh file is
// removed again when anything fails: a failed write leaves no copy of the settings behind.
bool ReplaceFile(const wxString& path, const std::string& bytes)
{
    const wxFileName name(path);
    wxFile out;
    const wxString fresh =
        wxFileName::CreateTempFileName(name.GetPathWithSep() + name.GetName(), &out);
    if (fresh.empty())
        return false;
    // A temporary name is created private: the file keeps the permissions it had, a new one
    // gets those of any new file.
    mode_t mode;
    wxStructStat st;
    if (wxStat(path, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(out.fd(), mode) == 0 && out.Write(bytes.data(), bytes.size()) == bytes.size();
    ok = out.Close() && ok;
    ok = ok && wxRename(fresh, path) == 0;
    if (!ok)
        wxRemoveFile(fresh);
    return ok;
}

}  // namespace

SettingsFile::SettingsFile(const wxString& iniPath, const wxString& appName) : m_path(iniPath)
{
    wxLogNull quiet;
    m_readable = ReadsAsText(iniPath);
    if (m_readable) {
        // Only the local file: the framework would otherwise read a second, system-wide file
        // (/etc/<name>.conf) underneath it.
        m_config = std::make_unique<wxFileConfig>(appName, wxString(), iniPath, wxString(),
                                                  wxCONFIG_USE_LOCAL_FILE, SettingsConv());
    } else {
        // Empty and tied to no file, so nothing can ever be written over the operator's.
        wxMemoryInputStream nothing(nullptr, 0);
        m_config = std::make_unique<wxFileConfig>(nothing);
    }
    // The framework's own store writes through a temporary file that it leaves behind when the
    // settings file cannot be replaced, and stores again when the object goes: every failed Save
    // left two whole copies of the settings beside the file. Store() is the one write.
    m_config->DisableAutoSave();
    Text(*m_config, m_opened);
}

SettingsFile::~SettingsFile() = default;

SettingsWrite SettingsFile::Store()
{
    if (!m_readable)
        return SettingsWrite::Unreadable;
    wxLogNull quiet;
    std::string text;
    if (!Text(*m_config, text))
        return SettingsWrite::Failed;
    if (text == m_opened)
        return SettingsWrite::Stored;  // nothing changed: the file stays as it is
    return ReplaceFile(m_path, text) ? SettingsWrite::Stored : SettingsWrite::Failed;
}

int ReadLanguageSetting(wxConfigBase& store)
{
    const wxString path = store.GetPath();
    store.SetPath("/UserInterface");
    const long number = store.Read("Language", kSettingsLanguageUnknown);
    store.SetPath(path);
    return LanguageFromSettings(number);
}

bool WriteLanguageSetting(wxConfigBase& store, int language)
{
    const long number = LanguageToSettings(language);
    if (number < 0)
        return false;
    const wxString path = store.GetPath();
    store.SetPath("/UserInterface");
    store.Write("Language", number);
    store.SetPath(path);
    return true;
}

SettingsValues ReadSettings(wxConfigBase& config)
{
    wxLogNull quiet;  // a value that is not a boolean has its default, without a word
    SettingsValues values;
    config.SetPath("/Paths");
    values.DIR_FAR = config.Read("DIR_FAR", kDefaultDirFar);

    config.SetPath("/Communication");
    long port = 1;
    config.Read("COMPort", &port, 1L);
    values.COMPort = static_cast<uint8_t>(port & 0xFF);

    config.SetPath("/Options");
    config.Read("AutoStartOnSingleRev", &values.AutoStartOnSingleRev, false);
    config.Read("AutoCloseOnEnd", &values.AutoCloseOnEnd, false);
    return values;
}

SettingsValues ReadSettingsFile(const wxString& iniPath)
{
    SettingsFile file(iniPath);
    return ReadSettings(file.Config());
}

SettingsWrite WriteSettingsFile(const wxString& iniPath, const SettingsValues& values,
                                long language)
{
    SettingsFile file(iniPath);
    wxFileConfig& config = file.Config();

    WriteLanguageSetting(config, static_cast<int>(language));

    config.SetPath("/Communication");
    config.Write("COMPort", static_cast<long>(values.COMPort));

    config.SetPath("/Options");
    config.Write("AutoStartOnSingleRev", values.AutoStartOnSingleRev ? 1L : 0L);
    config.Write("AutoCloseOnEnd", values.AutoCloseOnEnd ? 1L : 0L);

    return file.Store();
}
