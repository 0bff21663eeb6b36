// A VLT folder in a temporary directory with a tolerance set, and job files written from small
// texts, for tests of the report run.
#pragma once

#include "vltcore/ToleranceFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessora::test {

inline const char* const SmallTargetText = "Zudiruv_xy_version=2\nPatches_X=3\nPatches_Y=2\nNumber_of_Patches=6\n"
                                           "Number_of_Pages=1\nFile_Format=QUENVARI - Horizontal (default)\n"
                                           "Reference_File_Name=References/Strip.ref\n";
inline const std::string FixtureFolder = TESSORA_SOURCE_DIR "/tests/fixtures/reportlib/";

class VltFolder {
public:
    VltFolder()
    {
        char pattern[] = "/tmp/kandrelvlt-test-XXXXXX";
        root = ::mkdtemp(pattern);
        folder = root + "/VLT";
        for (const char* sub : {"Template", "Tolerances", "VLTReferences", "References", "Measurements"})
            std::filesystem::create_directories(folder + "/" + sub);
        vltcore::ToleranceRecord set = vltcore::ToleranceRecord::cleared();
        set.reportTypes = {"QUENVARI_VLT"};
        set.averageTotalError = 3.0f;
        write("Tolerances/Press.xml", vltcore::writeToleranceXml(set));
        // Six patches each: the job's reference, the chart reference, the measurement.
        std::filesystem::copy_file(FixtureFolder + "quoted-header.txt", folder + "/VLTReferences/Ref.txt");
        std::filesystem::copy_file(FixtureFolder + "quoted-header.txt", folder + "/References/Strip.ref");
        std::filesystem::copy_file(FixtureFolder + "measurement.cxf", folder + "/Measurements/m.cxf");
    }
    ~VltFolder() { std::filesystem::remove_all(root); }

    // Writes `text` to folder/relative and returns the full path.
    std::string write(const std::string& relative, const std::string& text) const
    {
        const std::string path = folder + "/" + relative;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // An XML job: the given children (already XML) around the target text.
    std::string xmlJob(const std::string& name, const std::string& before, const std::string& target = SmallTargetText,
                       const std::string& after = "") const
    {
        return write("Template/" + name, "<Job>\n" + before + "<ZudiruvTarget>" + target + "</ZudiruvTarget>\n" + after + "</Job>\n");
    }

    std::string root;
    std::string folder;
};

// The keys a complete output-control job carries before its target text.
inline std::string vltJobKeys(const std::string& referenceType = "1", const std::string& settings = "Tolerances/Press.xml",
                              const std::string& reference = "VLTReferences/Ref.txt")
{
    std::string keys = "<Type>eVLTJob</Type>\n<JobName>Press</JobName>\n<VLTPrinter>Printer A</VLTPrinter>\n"
                       "<VLTMedia>Gloss</VLTMedia>\n<VLTReportType>QUENVARI_VLT</VLTReportType>\n"
                       "<VLTReferenceFile>" + reference + "</VLTReferenceFile>\n";
    if (!referenceType.empty())
        keys += "<ReferenceType>" + referenceType + "</ReferenceType>\n";
    if (!settings.empty())
        keys += "<VLTSettingsFile>" + settings + "</VLTSettingsFile>\n";
    return keys;
}

} // namespace tessora::test
