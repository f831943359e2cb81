/*
 * Default-initialises both records without braces, so the blank strings, zeros and L'\0' found in
 * the sampled fields, nested ones included, must come from the types themselves.
 */
#include <gtest/gtest.h>

#include "measurement/records.h"

namespace {

TEST(MeasureRecords, StartEmpty)
{
    VehicleInfo vehicle;
    EXPECT_TRUE(vehicle.Targa.empty());
    EXPECT_EQ(vehicle.AltezzaAnab, 0);
    EXPECT_EQ(vehicle.NumeroFari, 0);
    EXPECT_EQ(vehicle.TipoFaroUnicoSx, L'\0');

    MeasureResults results;
    EXPECT_EQ(results.LimiteMaxLuxAbb, 0);
    EXPECT_EQ(results.InclinazioneAnab, 0.0f);
    EXPECT_TRUE(results.AnabDx.Vert.empty());
    EXPECT_EQ(results.AbbSx.IllumLux, 0u);
    EXPECT_EQ(results.AbbSx.EsitoIllumLux, L'\0');
}

}  // namespace
