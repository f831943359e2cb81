#include "app/settingsfile.h"

#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/intl.h>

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

}  // namespace

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& iniPath, const wxString& appName)
{
    return std::make_unique<wxFileConfig>(appName, wxString(), iniPath, wxString(),
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE,
                                          SettingsConv());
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

SettingsValues ReadSettingsFile(const wxString& iniPath)
{
    SettingsValues values;
    auto config = OpenSettingsFile(iniPath);

    config->SetPath("/Paths");
    values.DIR_FAR = config->Read("DIR_FAR", kDefaultDirFar);

    config->SetPath("/Communication");
    long port = 1;
    config->Read("COMPort", &port, 1L);
    values.COMPort = static_cast<uint8_t>(port & 0xFF);

    config->SetPath("/Options");
    config->Read("AutoStartOnSingleRev", &values.AutoStartOnSingleRev, false);
    config->Read("AutoCloseOnEnd", &values.AutoCloseOnEnd, false);
    return values;
}

void WriteSettingsFile(const wxString& iniPath, const SettingsValues& values, long language)
{
    auto config = OpenSettingsFile(iniPath);

    WriteLanguageSetting(*config, static_cast<int>(language));

    config->SetPath("/Communication");
    config->Write("COMPort", static_cast<long>(values.COMPort));

    config->SetPath("/Options");
    config->Write("AutoStartOnSingleRev", values.AutoStartOnSingleRev ? 1L : 0L);
    config->Write("AutoCloseOnEnd", values.AutoCloseOnEnd ? 1L : 0L);

    config->Flush();
}
