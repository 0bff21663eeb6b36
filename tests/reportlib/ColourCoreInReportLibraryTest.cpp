// The colour core linked beside the report library: densities of grey spectra are their
// logarithm in every status, in one program with Kandrelvlt64 loaded.
#include "colour/ColourMath.h"
#include "colour/ColourTables.h"
#include "kandrelvlt/kandrelvlt.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ColourCoreInReportLibrary, GreyDensitiesBesideTheLoadedLibrary)
{
    ASSERT_STRNE(Zudiruv_Get_s_pDll_VLT_Version(), "");
    for (const double reflectance : {0.5, 0.05}) {
        double bands[ZUDIRUV_BANDS];
        for (double& b : bands)
            b = reflectance;
        double d[kandrel::kDensityChannels];
        kandrel::ComputeDensities(bands, d);
        for (const double density : d)
            EXPECT_NEAR(density, -std::log10(reflectance), 0.0011);
    }
}
