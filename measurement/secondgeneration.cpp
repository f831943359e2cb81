// The second-generation results lines and their RSA-1024 signature.
#include <mbedtls/platform_util.h>
#include <wx/base64.h>
#include <wx/buffer.h>

#include "acceptance/FieldChecks.h"
#include "crypto/rsa1024.h"
#include "crypto/sha256.h"
#include "crypto/xmlkeyfile.h"
#include "measurement/overhaul.h"

namespace overhaul {

namespace {

// Key identifier, key registration date and signature kind that follow the signature on the
// "Checksum=" line: they name the registered signing key, so they are part of the format.
const char kKeyId[] = "00001";
const char kKeyRegistrationDate[] = "05122011";
const char kSignatureKind[] = "3";

// AppendBlock1 and AppendSecondGenerationLines both branch on this test, so the limits in the
// first block and the layout of the second always agree. Classes "L" and "P", an empty class or
// any other text take the car layout.
bool IsMotorcycle(const VehicleInfo& vehicle)
{
    return vehicle.ClasseVeicolo == "M" || vehicle.ClasseVeicolo == "C";
}

wxString Signed(const char* key, int32_t value)
{
    // The cast makes the argument match %ld whether int32_t is an int or a long on the platform. A
    // zero is written as "0", so a caller that wants an empty value has to choose that itself, as
    // AppendBlock1 does for motorcycles.
    return key + wxString::Format("%ld", static_cast<long>(value));
}

wxString Unsigned(const char* key, uint32_t value)
{
    return key + wxString::Format("%lu", static_cast<unsigned long>(value));
}

// A missing letter writes nothing rather than a NUL into the file.
wxString Letter(const char* key, wchar_t letter)
{
    wxString line(key);
    if (letter)
        line += wxUniChar(letter);
    return line;
}

// The value when the condition holds, else the line's own "not measured" form.
wxString Either(bool condition, const wxString& withValue, const char* otherwise)
{
    // Both texts are built before the call, whichever is chosen, so the expression passed as
    // withValue must be harmless to evaluate for a lamp that is not there.
    return condition ? withValue : wxString(otherwise);
}

// The note goes on one "Note=" line: a pasted line break (CR, LF or CR LF) would split it and
// shift every line after it, so each becomes one blank; so does a TAB or any other control
// character, which the results file does not take.
wxString OneLine(const wxString& note)
{
    wxString line(note);
    // The pair has to go first: the loop below replaces character by character and would turn
    // "a\r\nb" into "a", two blanks and "b" instead of "a b".
    line.Replace("\r\n", " ");
    for (wxString::iterator c = line.begin(); c != line.end(); ++c) {
        if (acceptance::IsControlCharacter(*c))
            *c = ' ';
    }
    return line;
}

// Tells the motorcycle block which low-beam limits were written with a value. Lux figures and
// verdicts there depend on it, so both blocks decide from one test. For cars both flags stay false
// and nobody reads them.
struct LowBeamLimits {
    bool minimumSet = false;
    bool maximumSet = false;
};

// Writes the block common to all vehicles and returns which low-beam limits a motorcycle has. The
// order of the lines matters beyond the layout: DigestLines hashes them in the order they are
// added, so moving, adding or dropping one changes the signature.
LowBeamLimits AppendBlock1(wxTextFile& buffer, const VehicleInfo& vehicle,
                           const DeviceInfo& device, const MeasureResults& results,
                           const wxString& note)
{
    buffer.AddLine("[ProvaFari]");
    buffer.AddLine("Marca=" + device.Marca);
    buffer.AddLine("Tipo=" + device.Tipo);
    buffer.AddLine("NumOmologa=" + device.NumOmologa);
    buffer.AddLine("NumSerie=" + device.NumSerie);
    buffer.AddLine("NumVersioneSoftware=" + device.NumVersioneSoftware);
    buffer.AddLine("DataScadenza=" + device.DataScadenza);
    buffer.AddLine("Note=" + OneLine(note));
    buffer.AddLine("NumVersioneProtocollo=" + device.NumVersioneProtocollo);
    buffer.AddLine("DataVersioneProtocollo=" + device.DataVersioneProtocollo);
    buffer.AddLine("TipoCollegamento=" + device.TipoCollegamento);
    buffer.AddLine("CircolareApplicata=" + device.CircolareApplicata);

    LowBeamLimits lowBeam;
    // Motorcycles list the Abb limits before the Anab ones, cars the other way round. Cars also
    // write each limit as a number, even 0, where motorcycles can leave the value empty.
    if (IsMotorcycle(vehicle)) {
        const wchar_t sx = vehicle.TipoFaroUnicoSx;
        const wchar_t dx = vehicle.TipoFaroDx;
        // With one lamp the right-hand letter is ignored: NumeroFari 1 and sx 'A' is low beam only
        // whatever dx holds. With NumeroFari 2, sx 'A' and dx 'M' it is not, because the second
        // lamp has a high beam, and the Abb limits are written.
        const bool lowBeamOnly = sx == 'A' && (vehicle.NumeroFari == 1 || dx == 'A');
        buffer.AddLine(lowBeamOnly ? wxString("LimiteMinLuxAbb=")
                                   : Signed("LimiteMinLuxAbb=", results.LimiteMinLuxAbb));
        buffer.AddLine(lowBeamOnly ? wxString("LimiteMaxLuxAbb=")
                                   : Signed("LimiteMaxLuxAbb=", results.LimiteMaxLuxAbb));
        // Zero or less counts as no limit. A minimum of 0 gives the bare "LimiteMinLuxAnab=" and
        // minimumSet false, which later empties the low-beam lux lines as well.
        lowBeam.minimumSet = results.LimiteMinLuxAnab > 0;
        lowBeam.maximumSet = results.LimiteMaxLuxAnab > 0;
        buffer.AddLine(Either(lowBeam.minimumSet,
                              Signed("LimiteMinLuxAnab=", results.LimiteMinLuxAnab),
                              "LimiteMinLuxAnab="));
        buffer.AddLine(Either(lowBeam.maximumSet,
                              Signed("LimiteMaxLuxAnab=", results.LimiteMaxLuxAnab),
                              "LimiteMaxLuxAnab="));
    } else {
        buffer.AddLine(Signed("LimiteMinLuxAnab=", results.LimiteMinLuxAnab));
        buffer.AddLine(Signed("LimiteMaxLuxAnab=", results.LimiteMaxLuxAnab));
        buffer.AddLine(Signed("LimiteMinLuxAbb=", results.LimiteMinLuxAbb));
        buffer.AddLine(Signed("LimiteMaxLuxAbb=", results.LimiteMaxLuxAbb));
    }

    // These five keys carry no value here but still belong to the block, and they are hashed like
    // the other lines.
    buffer.AddLine("ChecksumRS=");
    buffer.AddLine("ModuloChiaveRS=");
    buffer.AddLine("EsponenteChiaveRS=");
    buffer.AddLine("IDChiaveRS=");
    buffer.AddLine("DataRegChiaveRS=");
    buffer.AddLine("CodErrore=" + device.CodErrore);
    buffer.AddLine("DataMisura=" + results.DataMisura);
    buffer.AddLine("InizioMisura=" + results.InizioMisura);
    buffer.AddLine("FineMisura=" + results.FineMisura);
    buffer.AddLine("Operatore=" + results.Operatore);
    // The blank line separates the two blocks and is part of the signed text: it enters the digest
    // as a bare CR LF.
    buffer.AddLine(wxEmptyString);
    return lowBeam;
}

// Writes every value as it stands, with no test for what was measured: a lux of 0 appears as "0",
// and a verdict letter left at NUL leaves its line empty after the equals sign.
void AppendCarBlock(wxTextFile& buffer, const MeasureResults& r)
{
    buffer.AddLine("[ProvaFariAuto]");
    buffer.AddLine("AltezzaAnab=" + r.AltezzaAnab);
    buffer.AddLine("TipoAnab=" + r.TipoAnab);
    buffer.AddLine("VertAnabDx=" + r.AnabDx.Vert);
    buffer.AddLine("VertAnabSx=" + r.AnabSx.Vert);
    buffer.AddLine("VertAbbDx=" + r.AbbDx.Vert);
    buffer.AddLine("VertAbbSx=" + r.AbbSx.Vert);
    buffer.AddLine("OrizzAnabDx=" + r.AnabDx.Orizz);
    buffer.AddLine("OrizzAnabSx=" + r.AnabSx.Orizz);
    buffer.AddLine("OrizzAbbDx=" + r.AbbDx.Orizz);
    buffer.AddLine("OrizzAbbSx=" + r.AbbSx.Orizz);
    buffer.AddLine(Unsigned("IllumLuxAnabDx=", r.AnabDx.IllumLux));
    buffer.AddLine(Unsigned("IllumLuxAnabSx=", r.AnabSx.IllumLux));
    buffer.AddLine(Unsigned("IllumLuxAbbDx=", r.AbbDx.IllumLux));
    buffer.AddLine(Unsigned("IllumLuxAbbSx=", r.AbbSx.IllumLux));
    buffer.AddLine(Letter("EsitoIllumLuxAnabDx=", r.AnabDx.EsitoIllumLux));
    buffer.AddLine(Letter("EsitoIllumLuxAnabSx=", r.AnabSx.EsitoIllumLux));
    buffer.AddLine(Letter("EsitoIllumLuxAbbDx=", r.AbbDx.EsitoIllumLux));
    buffer.AddLine(Letter("EsitoIllumLuxAbbSx=", r.AbbSx.EsitoIllumLux));
}

// Always writes the same lines in the same order, whatever lamps the vehicle has. A beam that does
// not apply gets "N" for its position and verdict lines, and nothing after the equals sign for its
// lux line. lowBeam must come from the AppendBlock1 call for the same vehicle.
void AppendMotorcycleBlock(wxTextFile& buffer, const VehicleInfo& vehicle,
                           const MeasureResults& r, const LowBeamLimits& lowBeam)
{
    const wchar_t sx = vehicle.TipoFaroUnicoSx;
    const wchar_t dx = vehicle.TipoFaroDx;
    const bool two = vehicle.NumeroFari == 2;
    // 'A' is a low beam, 'B' a high beam and 'M' both. The right side needs a known letter, while
    // the left side is decided by exclusion: a letter left at NUL makes dxLow and dxHigh false but
    // sxLow and sxHigh true, so the first lamp is taken to have both beams.
    const bool dxLow = dx == 'A' || dx == 'M';
    const bool dxHigh = dx == 'B' || dx == 'M';
    const bool sxLow = sx != 'B';
    const bool sxHigh = sx != 'A';
    const bool minSet = lowBeam.minimumSet;

    buffer.AddLine("[ProvaFariMoto]");
    buffer.AddLine("AltezzaAnab=" + r.AltezzaAnab);
    buffer.AddLine("TipoAnab=" + r.TipoAnab);
    buffer.AddLine(Either(dxLow, "VertAnabDx=" + r.AnabDx.Vert, "VertAnabDx=N"));
    buffer.AddLine(Either(sxLow, "VertAnabUnicoSx=" + r.AnabSx.Vert, "VertAnabUnicoSx=N"));
    buffer.AddLine(Either(dxHigh, "VertAbbDx=" + r.AbbDx.Vert, "VertAbbDx=N"));
    buffer.AddLine(Either(sxHigh, "VertAbbUnicoSx=" + r.AbbSx.Vert, "VertAbbUnicoSx=N"));
    buffer.AddLine(Either(dxLow, "OrizzAnabDx=" + r.AnabDx.Orizz, "OrizzAnabDx=N"));
    buffer.AddLine(Either(sxLow, "OrizzAnabUnicoSx=" + r.AnabSx.Orizz, "OrizzAnabUnicoSx=N"));
    buffer.AddLine(Either(dxHigh, "OrizzAbbDx=" + r.AbbDx.Orizz, "OrizzAbbDx=N"));
    buffer.AddLine(Either(sxHigh, "OrizzAbbUnicoSx=" + r.AbbSx.Orizz, "OrizzAbbUnicoSx=N"));
    buffer.AddLine(Either(two && dx != 'B' && minSet,
                          Unsigned("IllumLuxAnabDx=", r.AnabDx.IllumLux), "IllumLuxAnabDx="));
    buffer.AddLine(Either(sxLow && minSet, Unsigned("IllumLuxAnabUnicoSx=", r.AnabSx.IllumLux),
                          "IllumLuxAnabUnicoSx="));
    // High-beam figures do not look at the low-beam limits. With two lamps and dx 'M' but no
    // minimum set, this line still carries its number while "IllumLuxAnabDx=" stays empty.
    buffer.AddLine(Either(two && dxHigh, Unsigned("IllumLuxAbbDx=", r.AbbDx.IllumLux),
                          "IllumLuxAbbDx="));
    buffer.AddLine(Either(sxHigh, Unsigned("IllumLuxAbbUnicoSx=", r.AbbSx.IllumLux),
                          "IllumLuxAbbUnicoSx="));
    buffer.AddLine(Either(two && minSet && dxLow,
                          Letter("EsitoIllumLuxAnabDx=", r.AnabDx.EsitoIllumLux),
                          "EsitoIllumLuxAnabDx=N"));
    buffer.AddLine(Either(minSet && lowBeam.maximumSet && sxLow,
                          Letter("EsitoIllumLuxAnabUnicoSx=", r.AnabSx.EsitoIllumLux),
                          "EsitoIllumLuxAnabUnicoSx=N"));
    buffer.AddLine(Either(two && dxHigh, Letter("EsitoIllumLuxAbbDx=", r.AbbDx.EsitoIllumLux),
                          "EsitoIllumLuxAbbDx=N"));
    buffer.AddLine(Either(sxHigh, Letter("EsitoIllumLuxAbbUnicoSx=", r.AbbSx.EsitoIllumLux),
                          "EsitoIllumLuxAbbUnicoSx=N"));
}

// Every line so far with CR LF, in the code page the receiving side checks against; a line the
// code page cannot represent adds nothing.
void DigestLines(const wxTextFile& buffer, uint8_t digest[RSA1024::kHashSize])
{
    SHA256 sha;
    // Starts at the first line of the buffer, so anything the caller put there before the two
    // blocks is signed too.
    for (size_t i = 0; i < buffer.GetLineCount(); ++i)
        sha.Update(buffer.GetLine(i) + "\r\n");
    sha.Final(digest);
}

// The pointer refers to the buffer's own memory and holds only while that buffer lives and is not
// resized.
const uint8_t* Bytes(const wxMemoryBuffer& buffer)
{
    return static_cast<const uint8_t*>(buffer.GetData());
}

// The length of a big-endian number without its leading zero bytes.
size_t SignificantLength(const wxMemoryBuffer& number)
{
    const uint8_t* bytes = Bytes(number);
    size_t length = number.GetDataLen();
    // The length is tested before the byte is read, so an empty buffer is never touched. Bytes 00
    // 00 C1 05 give 2, and a number made only of zeros gives 0.
    while (length > 0 && *bytes == 0) {
        ++bytes;
        --length;
    }
    return length;
}

// The private key's values, wiped when the call that read them ends.
struct PrivateKey {
    wxMemoryBuffer n, d, p, q, dp, dq, qp;

    ~PrivateKey()
    {
        // Runs on each way out of Sign, including a read that stopped halfway.
        // mbedtls_platform_zeroize is used because a compiler may drop a plain memset on memory
        // that is about to be freed.
        for (wxMemoryBuffer* value : {&n, &d, &p, &q, &dp, &dq, &qp})
            mbedtls_platform_zeroize(value->GetData(), value->GetDataLen());
    }
    bool Read(const wxString& folder)
    {
        if (!GetPrivateKey(n, d, p, q, dp, dq, qp, folder))
            return false;
        // An empty value counts as a key that could not be read, so Sign answers SIGN_NO_KEY
        // rather than SIGN_BAD_KEY.
        for (const wxMemoryBuffer* value : {&n, &d, &p, &q, &dp, &dq, &qp})
            if (value->GetDataLen() == 0)
                return false;
        return true;
    }
};

// Loads the key, checks it and signs the digest, with a separate code for each stage that can
// fail. The signature array is meant to be used only after SIGN_OK: the earlier returns leave it
// unwritten.
int Sign(const uint8_t digest[RSA1024::kHashSize], const wxString& keyFolder,
         uint8_t signature[RSA1024::kBlockSize])
{
    PrivateKey key;
    if (!key.Read(keyFolder))
        return SIGN_NO_KEY;
    // The modulus's own size counts, not that of its text: some exporters write a sign byte (a
    // leading zero) before a value whose top bit is set. The other values are read by their
    // value, so leading zeros there change nothing.
    if (SignificantLength(key.n) != RSA1024::kBlockSize)
        return SIGN_BAD_KEY;
    RSA1024 rsa;
    // The values go in at their stored length, leading zeros included; SignificantLength only
    // serves the size check above.
    if (rsa.SetPrivateKey(Bytes(key.n), key.n.GetDataLen(), Bytes(key.d), key.d.GetDataLen(),
                          Bytes(key.p), key.p.GetDataLen(), Bytes(key.q), key.q.GetDataLen(),
                          Bytes(key.dp), key.dp.GetDataLen(), Bytes(key.dq),
                          key.dq.GetDataLen(), Bytes(key.qp), key.qp.GetDataLen()) != 0)
        return SIGN_BAD_KEY;
    if (rsa.Sign(digest, signature) != 0)
        return SIGN_FAILED;
    return SIGN_OK;
}

}  // namespace

// Builds the text first and signs it last: common block, vehicle block, digest, signature,
// checksum line. On any result other than SIGN_OK the buffer already holds both blocks but no
// "Checksum=" line, so the caller must look at the result before using it.
int AppendSecondGenerationLines(wxTextFile& buffer, const VehicleInfo& vehicle,
                                const DeviceInfo& device, const MeasureResults& results,
                                const wxString& note, const wxString& keyFolder)
{
    const LowBeamLimits lowBeam = AppendBlock1(buffer, vehicle, device, results, note);
    if (IsMotorcycle(vehicle))
        AppendMotorcycleBlock(buffer, vehicle, results, lowBeam);
    else
        AppendCarBlock(buffer, results);

    uint8_t digest[RSA1024::kHashSize];
    // Has to come after both blocks and before the checksum line, which cannot be part of the text
    // it signs.
    DigestLines(buffer, digest);
    uint8_t signature[RSA1024::kBlockSize];
    const int result = Sign(digest, keyFolder, signature);
    if (result != SIGN_OK)
        return result;

    // The parts follow one another without separators, so a reader can split them only by width:
    // 128 signature bytes become 172 base64 characters, then come 5 for the key identifier, 8 for
    // the registration date and 1 for the kind. NumOmologa is last because its length may vary.
    buffer.AddLine("Checksum=" + wxBase64Encode(signature, sizeof signature) + kKeyId +
                   kKeyRegistrationDate + kSignatureKind + device.NumOmologa);
    return SIGN_OK;
}

}  // namespace overhaul
