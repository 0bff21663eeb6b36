// The report the library writes beside a measurement is as readable as the measurement itself:
// under the user's umask both get the same mode, whatever that umask is.
#include "../support/LabMeasurementFile.h"
#include "../support/UserUmask.h"
#include "ReportFixture.h"

#include "kandrelvlt/kandrelvlt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using tessora::test::VltFolder;

TEST(ReportFileMode, TheReportHasTheModeOfTheMeasurementItReports)
{
    for (const mode_t mask : {mode_t(022), mode_t(002)}) {
        SCOPED_TRACE(mask == 022 ? "umask 022" : "umask 002");
        VltFolder vlt;
        const std::string job = vlt.xmlJob("job.xml", tessora::test::vltJobKeys() + "<VLTMediaType>1</VLTMediaType>\n");
        const std::string measurement = vlt.folder + "/Measurements/Press-20240517140322P1";
        std::filesystem::copy_file(tessora::test::FixtureFolder + "measurement.cxf", measurement + ".cxf");
        const UserUmask umask(mask);
        ASSERT_TRUE(WriteLabMeasurementFile(measurement + ".txt"));

        ASSERT_EQ(Zudiruv_Generate_Xml_VltReport(job.c_str(), measurement.c_str(), vlt.folder.c_str()), 1);
        EXPECT_EQ(FileMode(measurement + ".txt"), umask.newFileMode());
        EXPECT_EQ(FileMode(measurement + ".xml"), FileMode(measurement + ".txt"));
    }
}
