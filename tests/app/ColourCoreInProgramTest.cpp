// The colour core links into the program as it is: a perfect reflector gives the tabulated white
// point (within what 10 nm summation differs from it) and L* 100 under every illuminant and
// observer the program offers.
#include "colour/ColourMath.h"
#include "colour/ColourTables.h"

#include <QString>
#include <gtest/gtest.h>

TEST(ColourCoreInProgram, PerfectWhiteIsTheWhitePointForEveryCondition)
{
    for (int illuminant = 0; illuminant < kandrel::kIlluminantCount; ++illuminant) {
        for (int observer = 0; observer < kandrel::kObserverCount; ++observer) {
            ZudiruvData r{};
            for (double& band : r.Bands)
                band = 1.0;
            kandrel::ComputeColourValues(illuminant, observer, r);
            const QString condition = QStringLiteral("illuminant %1 observer %2").arg(illuminant).arg(observer);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(r.XYZ[i] / kandrel::kWhitePoint[illuminant][observer][i], 1.0, 2e-3) << condition.toStdString();
            EXPECT_NEAR(r.Lab_L, 100.0, 0.05) << condition.toStdString();
            EXPECT_NEAR(r.Lab_a, 0.0, 0.5) << condition.toStdString();
            EXPECT_NEAR(r.Lab_b, 0.0, 0.5) << condition.toStdString();
        }
    }
}
