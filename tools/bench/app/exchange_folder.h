#pragma once
// A busy exchange folder for the benchmarks: distinct pending acceptance files of this year and
// as many other files (results files, last year's files, notes).

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <ctime>

namespace bench_app {

inline std::string YearPrefix()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string((local.tm_year + 1900) % 100);
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// The number, zero-padded to width digits.
inline std::string Padded(int number, int width)
{
    std::string digits = std::to_string(number);
    return std::string(width > static_cast<int>(digits.size()) ? width - digits.size() : 0, '0') +
           digits;
}

// Fills dir (created if needed) with `pending` acceptance files and `others` other files.
inline void MakeExchangeFolder(const std::string& dir, int pending, int others)
{
    mkdir(dir.c_str(), 0755);
    const std::string year = YearPrefix();
    const int width = 8 - static_cast<int>(year.size());
    for (int i = 0; i < pending; ++i) {
        const std::string name = year + Padded(i, width) + ".ACC";
        const std::string n = std::to_string(i);
        WriteFile(dir + "/" + name,
                  "[IdentificazioneProtocollo]\r\nVersione=100\r\nData=02111999\r\n"
                  "[Prenotazione]\r\nOperatore=MARIO ROSSI\r\nLinea=1\r\n"
                  "[DatiLibrettoVeicolo]\r\nTarga=AB" + n + "CD\r\nTipoVeicolo=LEGGERO\r\n"
                  "DescrizioneVeicolo=AUTOVETTURA\r\nTelaio=ZFA3120000" + n + "\r\n"
                  "Fabbrica=FIAT\r\nTipo=PANDA 1.2\r\nAnnoPrimaImm=2015\r\nKm=98450\r\n");
    }
    for (int i = 0; i < others; ++i) {
        std::string name;
        switch (i % 3) {
        case 0: name = year + Padded(i, width) + ".FAR"; break;   // results files
        case 1: name = "00" + Padded(i, 6) + ".ACC"; break;       // another year's
        default: name = "note" + Padded(i, 6) + ".txt"; break;
        }
        WriteFile(dir + "/" + name, "[ProvaFari]\r\n");
    }
}

}  // namespace bench_app
