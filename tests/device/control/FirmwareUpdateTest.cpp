// Firmware update against the simulator's boot manager: binary images in sectors, HEX firmware
// made with srec_cat and compared with objcopy's image of it, the network unit's archive, and the
// refusals that send nothing.
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "control/FirmwareHex.h"
#include "control/FirmwareImage.h"
#include "control/ModelTable.h"

#include "kandrel/service.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;
namespace fs = std::filesystem;

namespace {

// This refers to the store that the error handler fills, which outlives a single test. SetUp and
// the case loops clear it, otherwise reports from an earlier case would be counted again.
std::vector<std::string>& reports = tessora::test::ErrorReports();

// A file that cannot be opened gives an empty string and no error. Comparing two results therefore
// means something only after the steps that made the files have been asserted.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The output of mt19937 is fixed by the C++ standard, so the same seed and length give the same
// bytes on every platform. Tests can rely on this to repeat an image.
std::string Random(std::size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    std::string data(length, '\0');
    for (char& c : data)
        c = static_cast<char>(random() & 0xFF);
    return data;
}

// True only for exit status 0. A tool that is not installed makes the shell return a non-zero
// status, so the asserting test fails there instead of going on without its file.
bool Shell(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// A binary image: random bytes with its model and version text at offset 768.
std::string Image(std::size_t length, unsigned seed, const std::string& model = "Zudiruv T100 ver: 7.01")
{
    // The 50 bytes from 768 on are zeroed before the text is laid over them, so the text ends in
    // zeros and not in random bytes. The length has to be at least 818 (768 + 50): a slightly
    // shorter image would grow, and one below 768 bytes makes replace throw. An empty model leaves
    // the whole field zero.
    std::string image = Random(length, seed);
    image.replace(768, 50, std::string(50, '\0'));
    image.replace(768, model.size(), model);
    return image;
}

// A zip archive holding `entries` (name, content) and `comment` (python bytes text), made by
// Python's zipfile.
bool MakeZip(const fs::path& zip, const std::vector<std::pair<std::string, std::string>>& entries,
             const std::string& comment = "b''")
{
    // Names and contents are pasted into single-quoted Python literals. A backslash and n in a
    // content thus become a line break when Python reads them, and a quote in a content would
    // break the script. The comment is a whole Python expression, so it may be a sum of byte
    // strings.
    std::string script = "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n    z.comment = " + comment + "\n";
    for (const auto& [name, content] : entries)
        script += "    z.writestr('" + name + "', '" + content + "')\n";
    // The stream is a temporary and closes at the end of this statement, so Python finds the
    // script complete.
    std::ofstream(zip.string() + ".py") << script;
    return Shell("/usr/bin/python3 '" + zip.string() + ".py' '" + zip.string() + "'");
}

class Firmware : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("kandrel-firmware-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        reports.clear();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Connects over the pty as the given model, at 57,600 baud.
    void Connect(SimulatorProcess& sim, LinkTestDevice& device, const char* model, int firmware)
    {
        ASSERT_TRUE(sim.Started());
        ::setenv("KANDREL_COM7", sim.ptyPath.c_str(), 1);
        // The identity is given to the device instead of being asked from the simulator, so the
        // model and firmware number have to suit the persona the test started.
        device.Identify({.model = model, .firmware = firmware});
        device.protocol().nActualBaudRate = 57600;
        // Port 7 is tied to KANDREL_COM7 above and to the 7 that the tests pass to
        // Zudiruv_FirmwareUpdate; the three must stay the same. A failed ASSERT leaves only
        // Connect, not the calling test.
        ASSERT_EQ(device.protocol().OpenPort(7, 57600), 1);
        device.protocol().ErrorHandler = tessora::test::CollectErrorReport;
        // The scale is a static setting, not part of the device. Each Connect sets it to 2.0
        // again, so a test that wants another scale has to set it after connecting.
        kandrel::Clock::setScaleForTests(2.0);
    }

    // Gives one value per log entry in log order. An entry too short for the field gives an empty
    // string instead of being skipped, so sizes and positions still match the log.
    std::vector<std::string> Kind(SimulatorProcess& sim, const std::string& kind, std::size_t field)
    {
        std::vector<std::string> values;
        for (const auto& e : sim.Entries(kind))
            values.push_back(e.size() > field ? e[field] : "");
        return values;
    }

    fs::path folder;
};

} // namespace

TEST_F(Firmware, NamesAndFoldersThatAreRefusedSendNothing)
{
    LinkTestDevice device;
    device.protocol().ErrorHandler = tessora::test::CollectErrorReport;
    struct Case {
        const char* name;
        const char* code;
    };
    // No simulator is started, since the refusal has to come before a connection is needed. The
    // content is a single byte, yet the one report carries a code for the name, so the name is
    // judged before the content. BootRom_v2.bin shows that case does not matter.
    for (const Case& c : {Case{"update.txt", "0x1110"}, Case{"bootrom.bin", "0x1111"}, Case{"BootRom_v2.bin", "0x1111"}}) {
        reports.clear();
        std::ofstream(folder / c.name) << "x";
        EXPECT_EQ(device.protocol().WriteFirmware((folder / c.name).c_str(), nullptr), 0) << c.name;
        ASSERT_EQ(reports.size(), 1u) << c.name;
        // rfind with position 0 looks only at the start of the string, so this asks whether the
        // report begins with the code.
        EXPECT_EQ(reports[0].rfind(c.code, 0), 0u) << reports[0];
    }
    reports.clear();
    fs::create_directories(folder / "with-rom");
    std::ofstream(folder / "with-rom" / "bootrom.bin") << "rom";
    std::ofstream(folder / "with-rom" / "fw.bin") << "image";
    EXPECT_EQ(device.protocol().WriteFirmware((folder / "with-rom" / "fw.bin").c_str(), nullptr), 0);
    EXPECT_TRUE(reports.empty()) << "a boot-ROM image beside the file ends the update without a report";
}

TEST_F(Firmware, BinaryImageIsWrittenInSectorsWithTheFirstBlockLast)
{
    SimulatorProcess sim("t100");
    LinkTestDevice device;
    Connect(sim, device, "Zudiruv T100", 695);
    const std::string image = Image(0x28000, 7); // fills the flash to its last byte
    std::ofstream(folder / "t100.bin", std::ios::binary) << image;
    std::vector<int> percents;
    // The progress callback is a plain function pointer, and only a lambda without captures
    // converts to one. It reaches percents through this static pointer, which is set anew on each
    // run.
    static std::vector<int>* seen = nullptr;
    seen = &percents;
    const int updated = Zudiruv_FirmwareUpdate(7, (folder / "t100.bin").c_str(), [](int p, const char*) { seen->push_back(p); });
    ASSERT_EQ(updated, 1);
    // The simulator writes its flash content to a file, so the check compares what arrived and not
    // what was sent.
    ASSERT_EQ(sim.Control("flashimage " + (folder / "flash.bin").string()), "ok");
    EXPECT_TRUE(Read(folder / "flash.bin") == image) << "the flash holds the whole image";
    // The sectors are erased in order from F to J, whereas the write to the start of F comes at
    // the very end.
    EXPECT_EQ(Kind(sim, "boot-erase", 1), (std::vector<std::string>{"F", "G", "H", "I", "J"}));
    const auto writes = sim.Entries("boot-write");
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back()[1], "F");
    EXPECT_EQ(writes.back()[2], "0x8000") << "the first block goes out last";
    // 0x28000 is 163840 bytes, or 640 blocks of 256. The exact count also shows that no block was
    // left out or sent twice.
    EXPECT_EQ(writes.size(), 0x28000u / 256);
    EXPECT_EQ(sim.Entries("boot-restart").size(), 1u) << "boot manager 1.05 is restarted at the end";
    EXPECT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100) << "the whole file was written";
    const auto commands = sim.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "BOOTROM\\r"), commands.end());
}

TEST_F(Firmware, AFailedBlockFailsTheUpdateAndHoldsBackTheFirstBlock)
{
    SimulatorProcess sim("t100");
    LinkTestDevice device;
    Connect(sim, device, "Zudiruv T100", 695);
    // This has to follow Connect, which sets the scale to 2.0.
    kandrel::Clock::setScaleForTests(50.0); // the refused block is tried five times
    ASSERT_EQ(sim.Control("bootfail \" 20"), "ok");
    std::ofstream(folder / "t100.bin", std::ios::binary) << Image(0x9000, 3);
    EXPECT_EQ(Zudiruv_FirmwareUpdate(7, (folder / "t100.bin").c_str(), nullptr), 0);
    // The image starts at 0x8000, and its first block may go out only when the others have
    // succeeded. With one of them refused, no write to that address may be in the log.
    for (const auto& w : sim.Entries("boot-write"))
        EXPECT_NE(w[2], "0x8000") << "no first block after a failure";
    // The whole list is searched because other reports may stand before or after this one.
    EXPECT_NE(std::find_if(reports.begin(), reports.end(), [](const std::string& r) { return r.rfind("0x1201", 0) == 0; }),
              reports.end());
}

namespace {

// A HEX firmware file for device 1 made by srec_cat from `data` at 0x1D000000, with its header.
bool MakeHexFirmware(const fs::path& folder, const std::string& data, const std::string& name, bool breakChecksum)
{
    // code.bin and code.hex stay in the folder. The flash test later gives code.hex to objcopy,
    // which needs the records without the header lines added below.
    std::ofstream(folder / "code.bin", std::ios::binary) << data;
    if (!Shell("srec_cat '" + (folder / "code.bin").string() + "' -binary -offset 0x1D000000 -o '"
             + (folder / "code.hex").string() + "' -intel -output_block_size 32 2>/dev/null"))
        return false;
    std::string records = Read(folder / "code.hex");
    if (breakChecksum) {
        // The search ends at the start of the third line. Column 12 there follows the colon, two
        // count digits, four address digits and two type digits, so it is the fourth data digit.
        // Changing it while the checksum stays as it was makes the record invalid, and the choice
        // between 0 and 1 makes sure that the digit really changes.
        const auto second = records.find('\n', records.find('\n') + 1) + 1;
        records[second + 12] = records[second + 12] == '0' ? '1' : '0';
    }
    // The address line pairs the file's range from 1D000000 with 9D000000. Data that srec_cat
    // placed at 0x1D000000 is therefore expected in the unit's flash at 0x9D000000. The range
    // covers 64 KiB, enough for the 9000 bytes at most that the tests use.
    std::ofstream(folder / name, std::ios::binary) << "FILETYPE EXT HEX\r\nDEVICE    01\r\n"
                                                      "ADDRESSRANGE: 1D000000-1D00FFFF;9D000000\r\n"
                                                   << records;
    return true;
}

} // namespace

TEST_F(Firmware, HexFirmwareLandsInFlashAsObjcopyReadsIt)
{
    SimulatorProcess sim("nox");
    LinkTestDevice device;
    Connect(sim, device, "Zudiruv nox", 580);
    std::string data = Random(9000, 11);
    data.replace(4096, 4096, std::string(4096, '\xFF')); // a block of 0xFF alone is not sent
    ASSERT_TRUE(MakeHexFirmware(folder, data, "nox.bin", false));
    // The folder has the firmware file's name without its extension and lies beside it. Its files
    // are expected in the root of the unit, although the header does not mention a resource
    // folder.
    fs::create_directories(folder / "nox");
    std::ofstream(folder / "nox" / "RES.TXT") << "resource";
    ASSERT_TRUE(Shell("objcopy -I ihex -O binary '" + (folder / "code.hex").string() + "' '" + (folder / "objcopy.bin").string() + "'"));

    ASSERT_EQ(Zudiruv_FirmwareUpdate(7, (folder / "nox.bin").c_str(), nullptr), 1);
    ASSERT_EQ(sim.Control("deviceimage 1 0x9D000000 9000 " + (folder / "flash.bin").string()), "ok");
    // The skipped block must match as well: it was never sent, so this holds because unwritten
    // flash reads as 0xFF, just as in the objcopy image.
    EXPECT_TRUE(Read(folder / "flash.bin") == Read(folder / "objcopy.bin"));
    // The 9000 bytes fall into blocks of 4096 at offsets 0, 0x1000 and 0x2000. The middle one is
    // pure 0xFF and left out, so two addresses remain. The range end below, 0x2328, is the full
    // length of 9000 and not the number of bytes sent.
    EXPECT_EQ(Kind(sim, "boot-block", 2), (std::vector<std::string>{"0x9D000000", "0x9D002000"}));
    EXPECT_EQ(Kind(sim, "boot-range-end", 2), std::vector<std::string>{"0x2328"});
    const auto commands = sim.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "FWUPDATE\\r"), commands.end());
    EXPECT_NE(sim.Control("fsdigest \\RES.TXT"), "none") << "the resource folder went to the unit";
    EXPECT_EQ(device->run.s_nProgress, 95);
}

// A HEX file with a bad record, once the unit is in its boot manager: nothing written, the unit
// restarted and reconnected.
TEST_F(Firmware, HexFirmwareWithABadChecksumSendsNothingAndFails)
{
    SimulatorProcess sim("nox");
    LinkTestDevice device;
    Connect(sim, device, "Zudiruv nox", 580);
    ASSERT_TRUE(MakeHexFirmware(folder, Random(3000, 5), "nox.bin", true));
    // WriteFirmware is called directly here, and the unit does reach its boot manager, as the
    // single restart shows. The refusals through Zudiruv_FirmwareUpdate in the next test come
    // before that point.
    EXPECT_EQ(device.protocol().WriteFirmware((folder / "nox.bin").c_str(), nullptr), 0);
    EXPECT_TRUE(sim.Entries("boot-block").empty());
    const auto commands = sim.Commands();
    EXPECT_EQ(std::find(commands.begin(), commands.end(), "FWUPDATE\\r"), commands.end());
    EXPECT_EQ(sim.Entries("boot-restart").size(), 1u) << "restarted and reconnected all the same";
}

// Every file that cannot be written whole is refused with its reason before the unit is sent to
// its boot manager: its firmware stays as it was.
TEST_F(Firmware, AFileThatCannotBeWrittenLeavesTheUnitInItsFirmware)
{
    ASSERT_TRUE(MakeHexFirmware(folder, Random(9000, 4), "whole.bin", false));
    const std::string whole = Read(folder / "whole.bin");
    // Cutting in front of the end record leaves only complete records, so the missing end is the
    // one fault. The version cut at half its length may also stop in the middle of a record.
    const std::string hexWithoutEnd = whole.substr(0, whole.rfind(":00000001FF"));
    const std::string hexCutShort = whole.substr(0, whole.size() / 2);
    ASSERT_TRUE(MakeZip(folder / "package.zip", {{"nox.bin", "x"}, {"Version.txt", "Zudiruv nox"}}));
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    // Each reason is a part of the expected report. 0x30000 is 196608 bytes and 0x28001 is 163841,
    // one more than the flash holds. The zero-filled file is larger still but is refused for its
    // missing text, so the model text is checked before the size. An image for T50 counts as one
    // for the connected T50 RT, otherwise the size would not be reached.
    const struct {
        const char* persona;
        const char* model;
        int firmware;
        std::vector<Case> cases;
    } units[] = {
        {"nox", "Zudiruv nox", 580, {
            {"empty.bin", "", "the file is empty"},
            {"short.bin", Random(100, 1), "100 bytes, too few"},
            {"junk.bin", Random(0x10000, 2), "no model and version text"},
            {"zip.bin", Read(folder / "package.zip"), "too few"},
            {"other-model.bin", Image(0x10000, 3, "Zudiruv QMX ver: 6.20"), "for \"Zudiruv QMX\", not for the connected \"Zudiruv nox\""},
            {"marker-only.bin", "FILETYPE EXT HEX\r\n", "no firmware data"},
            {"no-end.bin", hexWithoutEnd, "without its end record"},
            {"cut.bin", hexCutShort, ""},
        }},
        // The flash ends at 0x28000: a longer image would run without its end.
        {"t50", "Zudiruv T50 RT", 319, {
            {"t50-too-large.bin", Image(0x30000, 5, "Zudiruv T50 ver: 3.20"),
             "the image holds 196608 bytes, more than the 163840 bytes of the unit's flash"},
            {"t50-one-byte-over.bin", Image(0x28001, 6, "Zudiruv T50 ver: 3.20"), "163841 bytes, more than the 163840"},
            {"t50-zeros.bin", std::string(0x100000, '\0'), "no model and version text"},
        }},
    };
    for (const auto& unit : units) {
        // Each unit gets one simulator and one connection for all its files. The log is read after
        // the last file, so the checks after the loop cover every refusal on that unit.
        SimulatorProcess sim(unit.persona);
        LinkTestDevice device;
        Connect(sim, device, unit.model, unit.firmware);
        for (const auto& c : unit.cases) {
            reports.clear();
            std::ofstream(folder / c.name, std::ios::binary) << c.content;
            EXPECT_EQ(Zudiruv_FirmwareUpdate(7, (folder / c.name).c_str(), nullptr), 0) << c.name;
            ASSERT_FALSE(reports.empty()) << c.name << ": refused without a reason";
            EXPECT_EQ(reports.back().rfind("0x110C", 0), 0u) << c.name << ": " << reports.back();
            // An empty reason is found in every string, so cut.bin only has to be refused with
            // 0x110C, whatever the wording.
            EXPECT_NE(reports.back().find(c.reason), std::string::npos) << c.name << ": " << reports.back();
        }
        const auto commands = sim.Commands();
        EXPECT_EQ(std::find(commands.begin(), commands.end(), "BOOTROM\\r"), commands.end()) << unit.persona;
        EXPECT_TRUE(sim.Entries("boot-erase").empty()) << unit.persona;
        EXPECT_TRUE(sim.Entries("boot-write").empty()) << unit.persona;
        EXPECT_TRUE(sim.Entries("boot-block").empty()) << unit.persona;
        EXPECT_TRUE(sim.Entries("boot-info").empty()) << unit.persona;
    }
}

// A binary image that is whole goes to the unit whatever follows it in the folder; one for another
// model does not, nor one while the model is unknown to the image, nor one beyond the flash.
TEST_F(Firmware, ABinaryImageIsJudgedByItsModelText)
{
    // The judgement needs no connection, only the capabilities of a unit. The boot manager entry
    // stands for a unit that does not say which model it is.
    kandrel::Capabilities t100 = kandrel::models::Resolve("Zudiruv T100 ver: 6.95", 695, 1000);
    kandrel::Capabilities boot = kandrel::models::Resolve("Zudiruv Boot Manager", 0, 0);
    kandrel::Capabilities t50 = kandrel::models::Resolve("Zudiruv T50 RT ver: 3.19", 319, 50);
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    // 818 bytes is the smallest accepted size, as the text field ends there (768 + 50). The blank
    // after "ver:" may be missing, but a version without digits is refused. Against the boot
    // manager an image for another model passes, since there is no model to compare with; an image
    // without text or beyond the flash still fails.
    const struct {
        std::string image;
        const kandrel::Capabilities* unit;
        bool sound;
    } cases[] = {
        {Image(818, 1), &t100, true},
        {Image(817 + 1, 1, "Zudiruv T100 ver:7.01"), &t100, true},
        {Image(1024, 1, "Zudiruv T100 ver: x"), &t100, false},
        {Image(1024, 1, "Zudiruv T50 ver: 3.20"), &t100, false},
        {Image(1024, 1, "Zudiruv T50 ver: 3.20"), &boot, true},
        {Image(1024, 1, ""), &boot, false},
        {std::string(817, 'A'), &t100, false},
        // The image must fit the flash, whoever writes it.
        {Image(0x28000, 2, "Zudiruv T50 ver: 3.20"), &t50, true},
        {Image(0x28001, 2, "Zudiruv T50 ver: 3.20"), &t50, false},
        {Image(0x30000, 2, "Zudiruv T50 ver: 3.20"), &t50, false},
        {Image(0x30000, 2, "Zudiruv T50 ver: 3.20"), &boot, false},
    };
    for (const auto& c : cases) {
        const std::string fault = kandrel::BinaryImageFault(bytes(c.image), static_cast<long>(c.image.size()), *c.unit,
                                                            "Zudiruv T100 ver: 6.95");
        EXPECT_EQ(fault.empty(), c.sound) << kandrel::ImageModelText(bytes(c.image)) << ": " << fault;
    }
}

TEST_F(Firmware, HexFirmwareForAModelWithoutLimitsIsRefused)
{
    const kandrel::HexLimits none = kandrel::models::Resolve("Zudiruv T100", 695, 1000).flash;
    // A maxRange of 0 marks a model that takes no HEX firmware. The file's marker is still
    // recognised, so the caller gets error 0x1305 and not the impression that this is a binary
    // image.
    EXPECT_EQ(none.maxRange, 0);
    ASSERT_TRUE(MakeHexFirmware(folder, Random(100, 1), "t100.bin", false));
    const kandrel::HexFirmware hex = kandrel::ReadHexFirmware((folder / "t100.bin").string(), none);
    EXPECT_TRUE(hex.marker);
    EXPECT_EQ(hex.errorNumber, 0x1305);
    EXPECT_EQ(kandrel::ParseHexByte("7f"), 0x7F);
    // Invalid digits give 0, the same value as a valid "00", so the result alone does not tell the
    // two apart.
    EXPECT_EQ(kandrel::ParseHexByte("zz"), 0);
}

// The resource folder a HEX file names lies in the firmware's own folder; a name that leaves it
// stops the reading, since the folder's files are sent to the unit.
TEST_F(Firmware, HexResourceFolderStaysInTheFirmwaresFolder)
{
    const kandrel::HexLimits limits = kandrel::models::Resolve("Zudiruv nox", 580, 1000).flash;
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {{"res", true}, {"res/fonts", true}, {"a/../b", true}, {"", true},
                 {"..", false}, {"../secret", false}, {"res/../../x", false}, {"..\\x", false}};
    // What counts is whether the path climbs above its start at some point. "a/../b" goes down,
    // back and down again and stays inside, while "res/../../x" ends one level above. The
    // backslash counts as a separator too, hence the refusal of the last name.
    for (const auto& c : cases) {
        const fs::path file = folder / "nox.hex";
        std::ofstream(file) << "FILETYPE EXT HEX\nRESOURCES \"" << c.name << "\"\n";
        const kandrel::HexFirmware hex = kandrel::ReadHexFirmware(file.string(), limits);
        EXPECT_EQ(hex.failure.empty(), c.accepted) << c.name << ": " << hex.failure;
        if (c.accepted) {
            // The name is appended as written and not normalised: "a/../b" keeps its dots, and an
            // empty name gives the folder with a trailing slash.
            EXPECT_EQ(hex.resourceFolder, folder.string() + "/" + c.name) << c.name;
        }
    }
}

TEST_F(Firmware, BootManagerVersionAndFileVersions)
{
    SimulatorProcess sim("t100");
    LinkTestDevice device;
    Connect(sim, device, "Zudiruv T100", 695);
    ASSERT_EQ(device.protocol().QueryFirmwareVersion(1), 1);
    // Versions are held as whole numbers in hundredths, so boot manager 1.05 becomes 105. The
    // query replaces the 695 that Connect had set.
    EXPECT_EQ(device.protocol().nFirmwareVersion, 105);

    std::string image(1024, '\0');
    const std::string text = "Zudiruv T100 ver: 7.01";
    image.replace(768, text.size(), text);
    std::ofstream(folder / "t100.bin", std::ios::binary) << image;
    std::string rom(1024, '\0');
    rom.replace(768, 12, "Bootrom 1.05");
    std::ofstream(folder / "bootrom.bin", std::ios::binary) << rom;
    // Both buffers start with "x", so a buffer the call leaves untouched fails the comparison.
    // Only the path of t100.bin is passed; the boot-ROM version has to come from the bootrom.bin
    // in the same folder, read at the same offset 768.
    char model[200] = "x";
    char bootrom[200] = "x";
    EXPECT_EQ(Zudiruv_GetFileFirmwareVersion((folder / "t100.bin").c_str(), model, bootrom), 1);
    EXPECT_STREQ(model, text.c_str());
    EXPECT_STREQ(bootrom, "Bootrom 1.05");
}

TEST_F(Firmware, NetworkUnitTakesTheArchiveAndQuits)
{
    SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    LinkTestDevice device;
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 682));
    // The full model name is set after connecting, so that the update takes the archive route for
    // a network unit. Port 0 in the calls below goes with this, in place of the serial port 7.
    device.Identify({.model = "Zudiruv QMX Pvq "});
    device.protocol().ErrorHandler = tessora::test::CollectErrorReport;
    // What is no archive, or an archive without firmware, never reaches the unit.
    std::ofstream(folder / "empty.zip", std::ios::binary) << "";
    std::ofstream(folder / "junk.zip", std::ios::binary) << Random(10000, 2);
    ASSERT_TRUE(MakeZip(folder / "update.zip", {{"Version.txt", "Zudiruv QMX vq\\nPlatform: 7.40"}, {"platform.img", "image"}}));
    // The first 60 bytes still begin like an archive, but the directory and end record at the back
    // of a zip file are gone. This is why the expected reason differs from that of the random
    // bytes in junk.zip.
    std::ofstream(folder / "cut.zip", std::ios::binary) << Read(folder / "update.zip").substr(0, 60);
    ASSERT_TRUE(MakeZip(folder / "versions-only.zip", {{"Version.txt", "Zudiruv QMX vq\\nPlatform: 7.40"}}));
    ASSERT_TRUE(MakeZip(folder / "empty-firmware.zip",
                        {{"Version.txt", "Zudiruv QMX vq\\nPlatform: 7.40"}, {"units/", ""}, {"units/platform.img", ""}}));
    ASSERT_TRUE(MakeZip(folder / "folder-only.zip", {{"units/", ""}}));
    const struct {
        const char* name;
        const char* reason;
    } bad[] = {
        {"empty.zip", "the file is empty"},
        {"junk.zip", "no zip archive"},
        {"cut.zip", "cut short"},
        {"versions-only.zip", "no firmware for the units it names, only its version list"},
        {"empty-firmware.zip", "no firmware for the units it names"},
        {"folder-only.zip", "the archive holds no firmware"},
    };
    // Connecting may already have logged commands, so the number is taken here and compared after
    // the loop instead of being expected to be zero.
    const std::size_t before = sim.Commands().size();
    for (const auto& c : bad) {
        reports.clear();
        EXPECT_EQ(Zudiruv_FirmwareUpdate(0, (folder / c.name).c_str(), nullptr), 0) << c.name;
        ASSERT_EQ(reports.size(), 1u) << c.name;
        EXPECT_EQ(reports[0].rfind("0x110C", 0), 0u) << reports[0];
        EXPECT_NE(reports[0].find(c.reason), std::string::npos) << c.name << ": " << reports[0];
    }
    EXPECT_EQ(sim.Commands().size(), before) << "nothing was sent for a file that is no firmware archive";
    // Firmware in a sub-folder, and a comment that holds the end record's signature, are sound.
    ASSERT_TRUE(MakeZip(folder / "sub-folder.zip", {{"Version.txt", "Zudiruv QMX vq"}, {"units/platform.img", "image"}},
                        "b'PK\\x05\\x06' + bytes(30)"));
    // An archive's end record is found by searching back from the end of the file. The signature
    // in the comment comes first on that way and has 30 zero bytes behind it, enough to look like
    // a record, so a reader that took the first hit would find an empty archive.
    EXPECT_EQ(kandrel::ArchiveFault((folder / "sub-folder.zip").string()), "");
    EXPECT_EQ(Zudiruv_FirmwareUpdate(0, (folder / "update.zip").c_str(), nullptr), 1);
    // The archive arrives under a fixed name for the model, not under its local name update.zip.
    EXPECT_NE(sim.Control("fsdigest \\tmp\\update\\Firmware_QMXvq.zip"), "none");
    const auto commands = sim.Commands();
    // The last command has to be quit, and BOOTROM may not occur at all: this unit gets its
    // firmware as a file and not through the boot manager.
    EXPECT_EQ(commands.back(), "quit\\r");
    EXPECT_EQ(std::find(commands.begin(), commands.end(), "BOOTROM\\r"), commands.end());
}
