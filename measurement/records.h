#pragma once
// The plain records one overhaul hands from the measurement window to the report, the printed
// page and the results-file writers. Texts start empty, numbers 0, characters NUL.

#include <cstdint>
#include <wx/string.h>

// Vehicle data taken from the acceptance file.
struct VehicleInfo {
    wxString Fabbrica;
    wxString Tipo;
    wxString Targa;
    wxString Telaio;
    wxString DataAccettazione;   // ddmmyyyy
    wxString ClasseVeicolo;      // "L", "P", "C" or "M"
    int32_t AltezzaAnab = 0;
    int32_t NumeroFari = 0;
    wchar_t TipoFaroUnicoSx = 0; // 'A', 'B' or 'M'
    wchar_t TipoFaroDx = 0;
};

// Texts about the tester and the exchange format.
struct DeviceInfo {
    wxString Marca;
    wxString Tipo;
    wxString NumOmologa;
    wxString NumSerie;
    wxString NumVersioneSoftware;
    wxString DataScadenza;           // ddmmyyyy
    wxString NumVersioneProtocollo;  // "100" or "200"
    wxString DataVersioneProtocollo; // "02111999" or "11082009"
    wxString TipoCollegamento;       // always "DIR"
    wxString CircolareApplicata;
    wxString CodErrore;              // always empty
};

// One side of one beam. Verdicts: "R", "I", "N", and "#R"/"#I" when set by hand at the tester.
struct BeamResult {
    wxString Vert;
    wxString Orizz;
    wchar_t EsitoIllumLux = 0;       // 'R', 'I' or 'N', never with '#'
    uint32_t IllumLux = 0;           // lux at 1 m
};

struct MeasureResults {
    int32_t LimiteMinLuxAnab = 0;
    int32_t LimiteMaxLuxAnab = 0;
    int32_t LimiteMinLuxAbb = 0;
    int32_t LimiteMaxLuxAbb = 0;
    wxString AltezzaAnab;            // as received, optionally with a leading '#'
    float InclinazioneAnab = 0;      // percent
    wxString TipoAnab;               // "A", "S", "#A" or "#S"
    BeamResult AnabDx;
    BeamResult AnabSx;
    BeamResult AbbDx;
    BeamResult AbbSx;
    wxString DataMisura;             // ddmmyyyy
    wxString InizioMisura;           // hhmmss
    wxString FineMisura;             // hhmmss
    wxString Operatore;
};
