#pragma once
// Records of one overhaul as the measurement window hands them to the report: the samples of
// the report-page tool, the page benchmark and the report tests.

#include "measurement/records.h"

namespace report_samples {

inline BeamResult Beam(const char* vert, const char* orizz, wchar_t lux, uint32_t illum)
{
    BeamResult beam;
    beam.Vert = vert;
    beam.Orizz = orizz;
    beam.EsitoIllumLux = lux;
    beam.IllumLux = illum;
    return beam;
}

struct Overhaul {
    VehicleInfo vehicle;
    DeviceInfo device;
    MeasureResults results;

    Overhaul()
    {
        vehicle.Fabbrica = "FIAT";
        vehicle.Tipo = "PUNTO 1.2 8V";
        vehicle.Targa = "AB123CD";
        vehicle.Telaio = "ZFA18800000123456";
        device.Marca = "Officine Prova";
        device.Tipo = "ZEL9";
        device.NumOmologa = "OM 12345";
        device.NumSerie = "000123";
        device.NumVersioneSoftware = "1.04";
        device.DataScadenza = "31122025";
        results.AltezzaAnab = "80";
        results.InclinazioneAnab = 1.5f;
        results.TipoAnab = "A";
        results.AnabDx = Beam("R", "R", 'R', 12000);
        results.AnabSx = Beam("R", "R", 'R', 11000);
        results.AbbDx = Beam("R", "R", 'R', 40000);
        results.AbbSx = Beam("R", "R", 'R', 41000);
        results.DataMisura = "17122026";
        results.InizioMisura = "101500";
        results.FineMisura = "102030";
        results.Operatore = "Mario Rossi";
    }
};

}  // namespace report_samples
