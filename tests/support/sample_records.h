#pragma once
// The records of one overhaul as the measurement window hands them on: a car, the headlight
// tester that measured it, and results in which every verdict is regular. The one sample set of
// the tests, fuzz targets, benchmarks and tools; a use that needs other values changes them on
// its own copy.

#include <cstdint>

#include "measurement/records.h"

namespace samples {

// A car with two low-beam lamps, accepted on 17 December 2026.
inline VehicleInfo Car()
{
    VehicleInfo v;
    v.Fabbrica = "FIAT";
    v.Tipo = "PUNTO 1.2 8V";
    v.Targa = "AB123CD";
    v.Telaio = "ZFA18800000123456";
    v.DataAccettazione = "17122026";
    v.ClasseVeicolo = "L";
    v.AltezzaAnab = 80;
    v.NumeroFari = 2;
    v.TipoFaroUnicoSx = L'A';
    v.TipoFaroDx = L'A';
    return v;
}

// The tester, with the exchange fields of the second generation.
inline DeviceInfo Tester()
{
    DeviceInfo d;
    d.Marca = "Zeta Strumenti";
    d.Tipo = "ZL-9";
    d.NumOmologa = "OM12345";
    d.NumSerie = "SN0042";
    d.NumVersioneSoftware = "2.10";
    d.DataScadenza = "31122027";
    d.NumVersioneProtocollo = "200";
    d.DataVersioneProtocollo = "11082009";
    d.TipoCollegamento = "DIR";
    d.CircolareApplicata = "88/2009";
    return d;
}

inline BeamResult Beam(const char* vert, const char* orizz, wchar_t lux, uint32_t illum)
{
    BeamResult beam;
    beam.Vert = vert;
    beam.Orizz = orizz;
    beam.EsitoIllumLux = lux;
    beam.IllumLux = illum;
    return beam;
}

inline MeasureResults Results()
{
    MeasureResults r;
    r.AltezzaAnab = "80";
    r.InclinazioneAnab = 1.5f;
    r.TipoAnab = "A";
    r.AnabDx = Beam("R", "R", 'R', 12000);
    r.AnabSx = Beam("R", "R", 'R', 11000);
    r.AbbDx = Beam("R", "R", 'R', 40000);
    r.AbbSx = Beam("R", "R", 'R', 41000);
    r.DataMisura = "17122026";
    r.InizioMisura = "101500";
    r.FineMisura = "102030";
    r.Operatore = "Mario Rossi";
    return r;
}

struct Overhaul {
    VehicleInfo vehicle = Car();
    DeviceInfo device = Tester();
    MeasureResults results = Results();
};

}  // namespace samples
