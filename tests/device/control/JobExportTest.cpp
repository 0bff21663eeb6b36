// Jobs sent to the simulated handheld unit with the files they name, and the transfer plan of a
// job; a job cannot make the library send files from outside its workflow folder.
#include "../link/LinkTestDevice.h"
#include "SimulatedTableUnit.h"
#include "../../support/SimulatorFixture.h"

#include "kandrel/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using tessora::test::DebugLog;
using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;
namespace fs = std::filesystem;

namespace {

constexpr int kNoxFirmware = 580;

// An empty argument leaves its line out, so JobText("", "", "", "") gives a job that names neither
// a workflow nor a file.
std::string JobText(const std::string& type, const std::string& reference, const std::string& tolerances,
                    const std::string& vltReference)
{
    std::string text = "<Job>\r\n";
    if (!type.empty())
        text += "<Type>" + type + "</Type>\r\n";
    if (!vltReference.empty())
        text += " <VLTReferenceFile>" + vltReference + "</VLTReferenceFile>\r\n";
    text += "Zudiruv_xy_version=2\r\nName=Control\r\nPatches_X=2\r\nPatches_Y=1\r\nNumber_of_Patches=2\r\n";
    if (!reference.empty())
        text += "Reference_File_Name=" + reference + "\r\n";
    if (!tolerances.empty())
        text += "Control_Settings_File=" + tolerances + "\r\n";
    return text + "</Job>\r\n";
}

// The first line of the listing comes back from Control, the rest from ReadControlLine up to a
// lone ".". Reading to that mark keeps leftover lines from being taken as the answer to the next
// control command; an empty line ends the loop too. The name is the text before the first space,
// or the whole line when it has none.
std::set<std::string> UnitFiles(SimulatorProcess& sim)
{
    std::set<std::string> files;
    std::string line = sim.Control("fslist");
    while (line != "." && !line.empty()) {
        files.insert(line.substr(0, line.find(' ')));
        line = sim.ReadControlLine();
    }
    return files;
}

// Commands and file blocks as the unit received them, one per line.
std::vector<std::string> Protocol(SimulatorProcess& sim)
{
    std::vector<std::string> lines;
    for (const auto& e : sim.Transcript()) {
        if (e[0] == "cmd" && e.size() > 2)
            lines.push_back(e[2]);
        else if (e[0] == "block-send" && e.size() > 4)
            lines.push_back("block-send " + e[1] + "/" + e[2] + " " + e[3] + " " + e[4]);
    }
    return lines;
}

class JobExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, kNoxFirmware));
        // The process id keeps test programs that run side by side in separate folders. Clearing
        // the folder first matters when an id comes round again, since files left there could be
        // picked up by an export.
        root = fs::temp_directory_path() / ("kandrel-jobs-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* sub : {"VLT/Jobs", "VLT/References", "VLT/Tolerances", "VLT/VLTReferences", "Spot/Jobs"})
            fs::create_directories(root / sub);
        Write("VLT/References/ref.txt", "reference data");
        // No job here names this file, yet the first test expects it on the unit beside REF.TXT:
        // the export adds it by itself when it sends ref.txt.
        Write("VLT/References/ref.lab.ref", "lab reference");
        Write("VLT/Tolerances/tol.xml", "<Tolerances/>");
        Write("VLT/VLTReferences/vref.txt", "vlt reference");
    }
    void TearDown() override { fs::remove_all(root); }

    // The folder must exist already, since ofstream creates none. Binary mode keeps the "\r\n" of
    // the jobs as given, and the temporary stream closes at the end of its statement, so the file
    // is complete before its path is returned.
    std::string Write(const std::string& relative, const std::string& text)
    {
        std::ofstream(root / relative, std::ios::binary) << text;
        return (root / relative).string();
    }

    // Declared before the device and so destroyed after it: the simulator outlives the connection
    // to it.
    SimulatorProcess sim{"nox"};
    LinkTestDevice device;
    fs::path root;
};

} // namespace

TEST_F(JobExport, OutputControlJobPutsEveryNamedFileInTheUnitsFolders)
{
    // The names are relative to the workflow folder, not to Jobs: "References/ref.txt" means
    // VLT/References/ref.txt.
    const std::string job = Write("VLT/Jobs/control.txt",
                                  JobText("eVLTJob", "References/ref.txt", "Tolerances/tol.xml", "VLTReferences/vref.txt"));
    ASSERT_EQ(Zudiruv_ExportToNox(job.c_str(), nullptr), 1) << DebugLog();
    const std::set<std::string> expected{"\\NOX\\VLT\\TEMPLATES\\CONTROL.TXT", "\\NOX\\VLT\\REFERENCES\\REF.TXT",
        "\\NOX\\VLT\\REFERENCES\\REF.LAB.REF", "\\NOX\\VLT\\TOLERANCES\\TOL.XML",
        "\\NOX\\VLT\\VLTREFERENCES\\VREF.TXT"};
    EXPECT_EQ(UnitFiles(sim), expected);
    EXPECT_EQ(Protocol(sim), tessora::test::GoldenTranscript("export_vlt_job"));
}

TEST_F(JobExport, WorkflowFromTheFolderWhenTheJobNamesNone)
{
    fs::create_directories(root / "Spot" / "Jobs");
    const std::string job = Write("Spot/Jobs/spot.txt", JobText("", "", "", ""));
    ASSERT_EQ(Zudiruv_ExportToNox(job.c_str(), nullptr), 1) << DebugLog();
    EXPECT_EQ(UnitFiles(sim), std::set<std::string>{"\\NOX\\SPOT\\TEMPLATES\\SPOT.TXT"});
}

TEST_F(JobExport, NamedFilesOutsideTheWorkflowFolderAreNeverSent)
{
    const std::string job = Write("VLT/Jobs/escape.txt", JobText("eVLTJob", "/etc/hostname", "../../../etc/passwd", ""));
    EXPECT_EQ(Zudiruv_ExportToNox(job.c_str(), nullptr), 0);
    EXPECT_NE(DebugLog().find("Error: Failed sending reference file."), std::string::npos) << DebugLog();
    for (const std::string& file : UnitFiles(sim))
        EXPECT_EQ(file.find("HOSTNAME"), std::string::npos) << file;
}

TEST_F(JobExport, PlanListsMissingFilesOnceAndNothingTheUnitHolds)
{
    // The full path C:\Work\VLTReferences\vref.txt is expected on the unit as
    // \NOX\VLT\VLTREFERENCES\vref.txt, so just its last folder and its name count.
    const std::string job = Write("VLT/Jobs/plan.txt",
                                  "<Job>\r\n<Type>eVLTJob</Type>\r\n"
                                  "\t\t<VLTReferenceFile>C:\\Work\\VLTReferences\\vref.txt</VLTReferenceFile>\r\n"
                                  "\t<ControlSettingsFile>Tolerances\\tol.xml</ControlSettingsFile>\r\n"
                                  "\t<ColorLibraryFile>..\\..\\etc\\passwd</ColorLibraryFile>\r\n"
                                  "Reference_File_Name=References\\ref.txt\r\n</Job>\r\n");
    DeviceFileList* list = list_create_new();
    ASSERT_EQ(Zudiruv_SendCompleteJobToDevice(job.c_str(), nullptr, list), 1);
    ASSERT_EQ(Zudiruv_SendCompleteJobToDevice(job.c_str(), nullptr, list), 1);
    std::set<std::string> planned;
    // The set hides duplicates, so the nodes are counted as well: if the second call added
    // everything again, the set would be the same but the count would be 10.
    int entries = 0;
    for (DeviceFileList* node = list->next; node; node = node->next, ++entries) {
        EXPECT_EQ(node->direction, 1);
        planned.insert(std::string(node->deviceFolder) + "\\" + node->fileName);
        // Holds for root/VLT/References, whose parent is root/VLT; a local folder of /etc would
        // give "/" and fail.
        EXPECT_EQ(fs::path(node->localFolder).parent_path(), root / "VLT") << node->localFolder;
    }
    // The climbing name is taken from the workflow folder's own "etc", which does not exist.
    const std::set<std::string> expected{"\\NOX\\VLT\\JOBS\\plan.txt", "\\NOX\\VLT\\VLTREFERENCES\\vref.txt",
        "\\NOX\\VLT\\TOLERANCES\\tol.xml", "\\NOX\\VLT\\REFERENCES\\ref.txt", "\\NOX\\VLT\\ETC\\passwd"};
    EXPECT_EQ(planned, expected);
    EXPECT_EQ(entries, 5) << "planning twice adds each file once";

    // Once sent, a new plan holds only the file that could not be sent.
    ASSERT_EQ(Zudiruv_SendFilesToDevice(list, nullptr), 1);
    // The send returned 1 although VLT/etc/passwd does not exist, so an absent file does not fail
    // the whole call.
    DeviceFileList* again = list_create_new();
    ASSERT_EQ(Zudiruv_SendCompleteJobToDevice(job.c_str(), nullptr, again), 1);
    ASSERT_NE(again->next, nullptr);
    EXPECT_STREQ(again->next->fileName, "passwd");
    EXPECT_EQ(again->next->next, nullptr);
    list_free(again);
    list_free(list);
}
