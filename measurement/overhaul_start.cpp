// The steps before the measurement: the acceptance file's vehicle data, the tester's "ID"
// record, the "ST" data record and the per-overhaul initialisation vector.
#include "measurement/overhaul.h"

#include <climits>
#include <cstring>
#include <memory>
#include <wx/buffer.h>
#include <wx/fileconf.h>

#include "acceptance/AcceptanceText.h"
#include "acceptance/FieldChecks.h"
#include "crypto/sha256.h"
#include "crypto/xmlkeyfile.h"
#include "platform/wtoi.h"
#include "tester/fields.h"

namespace overhaul {

namespace {

const wxUniChar kETB(0x17);
const wxUniChar kRS(0x1E);

const wxString kVehicleGroup = wxS("/DatiLibrettoVeicolo/");
const wxString kBookingGroup = wxS("/Prenotazione/");

wchar_t LampKind(const wxString& kind)
{
    if (kind == wxS("ANABBAGLIANTE"))
        return L'A';
    if (kind == wxS("ABBAGLIANTE"))
        return L'B';
    return L'M';
}

// The framework's numeric reading: a value that is not a whole number gives the default. Its
// long is 32 bits on the system the format comes from, so a value beyond that is no number
// either.
int32_t ReadNumber(const wxFileConfig* ini, const wxString& key, int32_t defaultValue)
{
    long value = defaultValue;
    if (!ini || !ini->Read(key, &value, defaultValue) || value < INT32_MIN || value > INT32_MAX)
        return defaultValue;
    return static_cast<int32_t>(value);
}

wxString ReadText(const wxFileConfig* ini, const wxString& key,
                  const wxString& defaultValue = wxString())
{
    return ini ? ini->Read(key, defaultValue) : defaultValue;
}

bool AllDigits(const wxString& text)
{
    for (wxUniChar c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A local midnight of a date that exists; false (and date untouched) otherwise, so no invalid
// wxDateTime is ever built.
bool MakeDate(int day, int month, int year, wxDateTime& date)
{
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const wxDateTime::Month m = static_cast<wxDateTime::Month>(month - 1);
    if (day > wxDateTime::GetNumberOfDays(m, year))
        return false;
    date.Set(static_cast<wxDateTime::wxDateTime_t>(day), m, year);
    return date.IsValid();
}

bool ParseExpiryDate(const wxString& ddmmyyyy, wxDateTime& date)
{
    if (ddmmyyyy.length() != 8 || !AllDigits(ddmmyyyy))
        return false;
    return MakeDate(platform::wtoi(ddmmyyyy.Mid(0, 2)), platform::wtoi(ddmmyyyy.Mid(2, 2)),
                    platform::wtoi(ddmmyyyy.Mid(4, 4)), date);
}

}  // namespace

bool IsSecondGeneration(const wxFileName& accFile)
{
    return accFile.GetExt().Upper() == wxS("AC2");
}

void ReadVehicleData(const wxString& path, bool secondGeneration, VehicleInfo& vehicle,
                     wxString& operatorName)
{
    const std::unique_ptr<wxFileConfig> ini = acceptance::OpenAcceptanceConfig(
        path, {{wxS("Prenotazione"), {wxS("DataAccettazione"), wxS("Operatore")}},
               {wxS("DatiLibrettoVeicolo"),
                {wxS("Fabbrica"), wxS("Tipo"), wxS("Targa"), wxS("Telaio"), wxS("TipoVeicolo"),
                 wxS("CategoriaInternazionale"), wxS("AltezzaAnab"), wxS("NumeroFari"),
                 wxS("TipoFaroUnicoSx"), wxS("TipoFaroDx")}}});
    const wxFileConfig* file = ini.get();

    vehicle.DataAccettazione = ReadText(file, kBookingGroup + "DataAccettazione");
    operatorName = ReadText(file, kBookingGroup + "Operatore");
    vehicle.Fabbrica = ReadText(file, kVehicleGroup + "Fabbrica");
    vehicle.Tipo = ReadText(file, kVehicleGroup + "Tipo");
    vehicle.Targa = ReadText(file, kVehicleGroup + "Targa");
    vehicle.Telaio = ReadText(file, kVehicleGroup + "Telaio");
    const wxString kind = ReadText(file, kVehicleGroup + "TipoVeicolo");

    if (!secondGeneration) {
        vehicle.ClasseVeicolo = kind == wxS("PESANTE") ? wxS("P") : wxS("L");
        vehicle.AltezzaAnab = 80;
        vehicle.NumeroFari = 2;
        vehicle.TipoFaroUnicoSx = L'M';
        vehicle.TipoFaroDx = L'M';
        return;
    }

    if (kind == wxS("LEGGERO")) {
        vehicle.ClasseVeicolo = wxS("L");
    } else if (kind == wxS("PESANTE")) {
        vehicle.ClasseVeicolo = wxS("P");
    } else {
        const wxString category = ReadText(file, kVehicleGroup + "CategoriaInternazionale");
        const bool moped =
            category == wxS("L1e") || category == wxS("L2e") || category == wxS("L6e");
        vehicle.ClasseVeicolo = moped ? wxS("C") : wxS("M");
    }
    vehicle.AltezzaAnab = ReadNumber(file, kVehicleGroup + "AltezzaAnab", 80);
    vehicle.NumeroFari = ReadNumber(file, kVehicleGroup + "NumeroFari", 2);
    if (vehicle.NumeroFari == 0)
        vehicle.NumeroFari = 2;
    vehicle.TipoFaroUnicoSx = LampKind(ReadText(file, kVehicleGroup + "TipoFaroUnicoSx", "MISTO"));
    vehicle.TipoFaroDx = LampKind(ReadText(file, kVehicleGroup + "TipoFaroDx", "MISTO"));
}

bool LoadTesterKeys(const wxString& folder, TesterKeys& keys)
{
    wxMemoryBuffer aesKey, authConstant;
    const bool ok = GetTesterKey(aesKey, authConstant, folder) &&
                    aesKey.GetDataLen() == sizeof keys.aesKey &&
                    authConstant.GetDataLen() == sizeof keys.authConstant;
    if (ok) {
        memcpy(keys.aesKey, aesKey.GetData(), sizeof keys.aesKey);
        memcpy(keys.authConstant, authConstant.GetData(), sizeof keys.authConstant);
    }
    // The buffers free their memory without clearing it.
    if (aesKey.GetDataLen())
        memset(aesKey.GetData(), 0, aesKey.GetDataLen());
    if (authConstant.GetDataLen())
        memset(authConstant.GetData(), 0, authConstant.GetDataLen());
    return ok;
}

void SetExchangeFormat(bool secondGeneration, DeviceInfo& device)
{
    device.NumVersioneProtocollo = secondGeneration ? wxS("200") : wxS("100");
    device.DataVersioneProtocollo = secondGeneration ? wxS("11082009") : wxS("02111999");
    device.TipoCollegamento = wxS("DIR");
    device.CircolareApplicata = secondGeneration ? wxS("64/404/2005") : wxString();
    device.CodErrore.clear();
}

int ReadIdentification(const wxString& answer, bool secondGeneration, DeviceInfo& device,
                       wxString& testerProtocol)
{
    const wxArrayString frame = tester::SplitFields(answer, kETB);
    const int dat = frame.Index(wxS("DAT"));
    if (dat == wxNOT_FOUND)
        return IDENT_NO_RECORD;
    const wxString record = tester::FieldAt(frame, dat + 1);
    if (record.empty())
        return IDENT_NO_RECORD;
    const wxArrayString fields = tester::SplitFields(record, kRS);
    if (fields.size() != 7)
        return IDENT_NO_RECORD;
    // The answer is not signed, and its texts go into the results file as they are: a line
    // break there would add lines nobody authenticated.
    for (const wxString& field : fields) {
        if (acceptance::HasControlCharacter(field))
            return IDENT_NO_RECORD;
    }

    device.Marca = fields[0];
    device.Tipo = fields[1];
    device.NumOmologa = fields[2];
    device.NumSerie = fields[3];
    device.DataScadenza = fields[4];
    device.NumVersioneSoftware = fields[5];
    SetExchangeFormat(secondGeneration, device);

    testerProtocol = fields[6];
    if (testerProtocol != device.NumVersioneProtocollo)
        return IDENT_WRONG_PROTOCOL;
    if (!IsValidExpiryDate(device.DataScadenza))
        return IDENT_BAD_EXPIRY;
    return IDENT_OK;
}

bool IsValidExpiryDate(const wxString& ddmmyyyy)
{
    wxDateTime date;
    return ParseExpiryDate(ddmmyyyy, date);
}

bool IsCalibrationOverdue(const wxString& ddmmyyyy, const wxDateTime& now)
{
    wxDateTime expiry;
    return ParseExpiryDate(ddmmyyyy, expiry) && now.IsValid() && expiry.IsEarlierThan(now);
}

wxString LocaleDate(const wxString& ddmmyyyy)
{
    // The parts of a short text are short or empty, as the C rule reads them.
    wxDateTime date;
    if (!MakeDate(platform::wtoi(ddmmyyyy.Mid(0, 2)), platform::wtoi(ddmmyyyy.Mid(2, 2)),
                  platform::wtoi(ddmmyyyy.Mid(4, 4)), date))
        return wxString();
    return date.Format(wxS("%x"));
}

wxString BuildDataRecord(const VehicleInfo& vehicle)
{
    wxArrayString texts;
    texts.push_back(vehicle.Targa);
    texts.push_back(vehicle.Telaio);
    texts.push_back(vehicle.DataAccettazione);
    texts.push_back(vehicle.ClasseVeicolo);
    texts.push_back(wxString::Format("%d", vehicle.AltezzaAnab));
    texts.push_back(wxString::Format("%d", vehicle.NumeroFari));
    texts.push_back(wxString(wxUniChar(vehicle.TipoFaroUnicoSx)));
    if (vehicle.NumeroFari == 2)
        texts.push_back(wxString(wxUniChar(vehicle.TipoFaroDx)));

    // Only the separator is escaped: the tester splits at an RS without a backslash before it,
    // and takes any other backslash as it stands.
    wxString record;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i)
            record += kRS;
        for (wxUniChar c : texts[i]) {
            if (c == kRS)
                record += '\\';
            record += c;
        }
    }
    return record;
}

wxString BuildStartCommand(const VehicleInfo& vehicle)
{
    wxString command = wxS("ST");
    command << kETB << wxS("DAT") << kETB << BuildDataRecord(vehicle);
    return command;
}

wxString KeyEndingInEscape(const VehicleInfo& vehicle)
{
    // The texts of the file that a separator follows; the others are the program's own.
    const struct {
        const char* key;
        const wxString& text;
    } texts[] = {{"Targa", vehicle.Targa},
                 {"Telaio", vehicle.Telaio},
                 {"DataAccettazione", vehicle.DataAccettazione}};
    for (const auto& t : texts) {
        if (t.text.EndsWith(wxS("\\")))
            return t.key;
    }
    return wxString();
}

int ReadStartAnswer(const wxString& answer)
{
    const wxArrayString fields = tester::SplitFields(answer, kETB);
    // Everything after the separator behind "ST" must be the three characters: no further
    // field, and no separator at the end either (the splitter would not count it).
    if (fields.size() != 4 || fields[2] != wxS("ST") || answer.Last() == kETB)
        return -4;
    const wxString& status = fields[3];
    if (status.length() != 3 || !status.StartsWith(wxS("ER")) || status[2] < '0' ||
        status[2] > '9')
        return -4;
    return static_cast<int>(status[2].GetValue() - '0');
}

void ComputeOverhaulIV(const uint8_t authConstant[32], const DeviceInfo& device,
                       const VehicleInfo& vehicle, uint8_t iv[16])
{
    SHA256 sha;
    sha.Update(authConstant, 32);
    sha.Update(device.NumSerie);
    sha.Update(vehicle.Targa);
    sha.Update(vehicle.Telaio);
    sha.Update(vehicle.ClasseVeicolo);
    sha.Update(wxString::Format("%d", vehicle.NumeroFari));
    sha.Update(wxString(wxUniChar(vehicle.TipoFaroUnicoSx)));
    if (vehicle.NumeroFari == 2)
        sha.Update(wxString(wxUniChar(vehicle.TipoFaroDx)));
    sha.Update(vehicle.DataAccettazione);

    uint8_t digest[32];
    sha.Final(digest);
    for (int i = 0; i < 16; ++i)
        iv[i] = digest[i] ^ digest[i + 16];
    memset(digest, 0, sizeof digest);
}

}  // namespace overhaul
