#pragma once
// Acceptance files for the listing tests: only the values the list shows matter here.

#include <string>
#include <wx/datetime.h>
#include <wx/string.h>

#include "support/test_support.h"

namespace app_testing {

inline int ThisYear() { return wxDateTime::Now().GetYear(); }

// Two digits of this year, as acceptance file names begin.
inline wxString YearPrefix() { return wxString::Format("%d", ThisYear() % 100); }

inline std::string AccText(const std::string& fabbrica, const std::string& targa,
                           const std::string& telaio)
{
    return "[IdentificazioneProtocollo]\r\nVersione=100\r\nData=02111999\r\n"
           "[DatiLibrettoVeicolo]\r\nFabbrica=" + fabbrica + "\r\nTipo=X\r\nTarga=" + targa +
           "\r\nTelaio=" + telaio + "\r\n";
}

inline wxString WriteAcc(const testing_support::TempDir& dir, const wxString& name,
                         const std::string& fabbrica, const std::string& targa,
                         const std::string& telaio)
{
    const wxString path = dir.File(name);
    testing_support::WriteBytes(path, AccText(fabbrica, targa, telaio));
    return path;
}

}  // namespace app_testing
