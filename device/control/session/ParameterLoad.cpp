/*
 * Loads the parameters, white standard tables and corrections of a device, either from the
 * connected instrument or offline from the local parameter file. With an instrument, equal
 * checksums let the file's blocks stand in for most of the slow block transfers; otherwise the
 * blocks are fetched and collected for a new file. One ParameterLoad object carries the state of a
 * run, with `sections` marking the file as source and `writer` marking that a new file is being
 * built. The steps depend on their order: the module number selects the file section, the
 * measuring mode selects the white table, and the normalisation needs white table and
 * coefficients.
 */
#include "control/ParameterLoad.h"

#include "object/ErrorCatalogue.h"
#include "object/ErrorReport.h"
#include "object/Library.h"
#include "object/DebugMessage.h"
#include "object/ZudiruvOperations.h"
#include "util/AtomicFileWriter.h"
#include "control/ModelTable.h"
#include "control/ParameterBlocks.h"
#include "control/ParameterFile.h"
#include "util/CLocaleScope.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace kandrel {

namespace {

// Fetch takes this code as the sign that a block ended with its "OK"; the queries for single
// values expect kReplyData instead.
constexpr int kReplyOk = 3;
constexpr int kReplyData = 100;
// 29 minutes; a deviation of exactly this size is still accepted.
constexpr long kClockTolerance = 1740; // seconds

// Cuts the text to size - 1 characters and terminates it, so a field of 8 keeps at most 7. The
// size must be at least 1.
void CopyText(char* destination, std::size_t size, std::string_view text)
{
    // An empty view may have no data at all, which memcpy must not be given.
    const std::size_t n = text.copy(destination, size - 1);
    destination[n] = 0;
}

std::string_view UpToLineEnd(std::string_view text)
{
    return text.substr(0, text.find_first_of("\r\n"));
}

// A block reply without its closing "OK" lines.
std::string WithoutOk(const std::string& text)
{
    // Only lines that are exactly "OK" are dropped. The kept lines end in a single CR, whatever
    // line ends the reply had.
    std::string out;
    ForEachLine(text, [&](std::string_view line) {
        if (line != "OK") {
            out += line;
            out += '\r';
        }
    });
    return out;
}

// Not sent and not completed are kept apart because LoadLists treats them differently: one can end
// the load, the other merely keeps the block out of the file.
struct BlockReply {
    bool sent = false;
    bool complete = false; // ended with the expected "OK" lines
    std::string text;
};

// One run of the parameter load over its sources.
class ParameterLoad {
public:
    // Without an exchange only RunOfflineLoad may be called, since the instrument load uses it
    // unchecked.
    ParameterLoad(CZudiruvOperations& device, ParameterExchange* exchange) : d(device), x(exchange) {}

    int RunInstrumentLoad();
    int RunOfflineLoad();

private:
    CMeasuringProtocol& P() { return d.Protocol; }
    const kandrel::Capabilities& Caps() { return P().Caps; }
    std::string_view Module() const { return d.identity.s_pModulNumber; }

    std::optional<std::string> Query(const char* command, int seconds, const char* key);
    void ReadIdentityTexts();
    void SetInstrumentClock();
    void OpenParameterFile();
    void WriteHeader();
    BlockReply Fetch(const char* command, int oks = 1);
    void DecideMultiCondition();
    bool LoadLists();
    bool LoadMeasuringMode();
    void RestoreWorkingParameters();
    void LoadWhiteTables();
    void LoadCorrections();
    void DeriveNormalisation();
    void FinishFile();

    bool FromFile() const { return sections.has_value(); }
    bool Writing() const { return writer.has_value(); }
    // Blocks are written one by one only when they come from the instrument. When the file is the
    // source, CopyParameterSectionBody has already put them into the new text.
    bool WritingBlocks() const { return Writing() && !FromFile(); }

    CZudiruvOperations& d;
    ParameterExchange* x; // null without instrument
    std::optional<ParameterSections> sections; // set when the blocks come from the file
    std::vector<std::string> oldLines;
    // Result of ReadParameterFileChecksum; it stays -1 when there is no file.
    int checksumRead = -1;
    std::string instrumentChecksum;
    std::string fileChecksum;
    std::string fileVersion;
    // This placeholder goes into the file header when the instrument gives no usable mode reply.
    std::string modeText = "----";
    std::string path;
    std::optional<std::string> writer; // the new file while writing is on
    // Indexed by wavelength / 10. Slots for which no line arrives stay 0.
    WhiteStandardTable white{};
    // Sum of the lines and pairs evaluated from all blocks; the load returns it, and 0 stands for
    // a failed load.
    int evaluated = 0;
};

std::optional<std::string> ParameterLoad::Query(const char* command, int seconds, const char* key)
{
    std::optional<std::string> value;
    if (x->Send(command)) {
        const ExchangeReply reply = x->Wait(seconds, false);
        const std::size_t at = reply.text.find(key);
        // Both the data code and the key are required. For the key "GSN=", a reply "GSN=1234\r"
        // gives "1234"; otherwise the result is empty and the caller's field keeps its value.
        if (reply.code == kReplyData && at != std::string::npos)
            value = std::string(UpToLineEnd(std::string_view(reply.text).substr(at + std::strlen(key))));
    }
    // The pause follows a failed query too, before the next command goes out.
    x->Pause(2);
    return value;
}

void ParameterLoad::ReadIdentityTexts()
{
    // Both texts are cleared first, so numbers from an earlier device do not survive a failed
    // query. Without a module number the section tags are built from an empty one.
    d.identity.s_pSerialNumber2[0] = 0;
    d.identity.s_pModulNumber[0] = 0;
    if (Caps().serialAndModuleNumber) {
        if (auto serial = Query("GSN\r", 4, "GSN="))
            CopyText(d.identity.s_pSerialNumber2, sizeof d.identity.s_pSerialNumber2, *serial);
        if (auto module = Query("GMN\r", 4, "GMN="))
            CopyText(d.identity.s_pModulNumber, sizeof d.identity.s_pModulNumber, *module);
    }
    if (x->Send("C3\r")) {
        const ExchangeReply reply = x->Wait(3, false);
        if (reply.code == kReplyData && !reply.text.empty()) {
            const std::string text = reply.text.substr(0, 99);
            // Drops the last character, the line end of a reply such as "R1\r". The test for an
            // empty reply above keeps size() - 1 from wrapping around.
            modeText = text.substr(0, text.size() - 1);
        }
    }
}

void ParameterLoad::SetInstrumentClock()
{
    if (!Caps().clock)
        return;
    if (!x->Send("GT\r"))
        return;
    // Whether the time reply is followed by an "OK" depends on the firmware, so the capability
    // decides what to wait for.
    const ExchangeReply reply = x->Wait(4, Caps().clockReplyEndsWithOk);
    x->Pause(2);
    std::string command;
    // The command is sent only when the clock deviates beyond the tolerance or, put differently,
    // when InstrumentClockCommand returns true.
    if (InstrumentClockCommand(reply.text, x->Now(), command))
        x->Command(command.c_str());
}

// Leaves `writer` empty when the file cannot be written or the module number is too long. The load
// then goes on without building a file, after reporting the error.
void ParameterLoad::OpenParameterFile()
{
    path = std::string(d.paths.s_pZudiruvPath) + "/Zudiruv_ini.txt";
    bool exists = false;
    oldLines = ReadParameterLines(path.c_str(), &exists);
    if (exists) {
        checksumRead = ReadParameterFileChecksum(oldLines, Module(), fileChecksum, fileVersion);
        if (checksumRead == 3) {
            Report(P(), err::UnableToOpenFile, {path.c_str(), std::strerror(ENAMETOOLONG)});
            return;
        }
    }
    // The new file is built in memory and replaces the old one in one step at the end; this checks
    // now that it can be written.
    AtomicFileWriter probe;
    if (!probe.Open(path)) {
        Report(P(), err::UnableToOpenFile, {path.c_str(), std::strerror(probe.Error())});
        return;
    }
    // From here on Writing() is true; the text starts out empty.
    writer.emplace();
}

// Parts of this header are read back: the offline load searches it for "SN=", "ver:" and "Mode:",
// and LoadMeasuringMode for "Measuring Mode: ". Changing these labels here means changing them
// there. The empty lines are for human readers, since the file's readers drop them.
void ParameterLoad::WriteHeader()
{
    std::string& out = *writer;
    const std::string module(Module());
    AppendLine(out, "<ini_version>");
    // The version of the old file is carried over; "2" is used when there was none.
    AppendLine(out, fileVersion.empty() ? "2" : fileVersion);
    AppendLine(out, "</ini_version>");
    AppendLine(out, "");
    AppendLine(out, SectionTag(module));
    AppendLine(out, "");
    AppendLine(out, SectionTag(module, "header"));
    const std::time_t now = x->Now();
    std::tm local{};
    localtime_r(&now, &local);
    char line[400];
    std::snprintf(line, sizeof line, "timestamp file update (month/day/year): %i-%i-%i %i:%i", local.tm_mon + 1,
                  local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min);
    AppendLine(out, line);
    AppendLine(out, UpToLineEnd(P().VersionLine));
    AppendLine(out, LibraryVersionText());
    AppendLine(out, std::string("SN=") + d.identity.s_pSerialNumber2);
    AppendLine(out, "MN=" + module);
    AppendLine(out, "Measuring Mode: " + modeText);
    if (d.linkSettings.s_nEnableSocket == 1 || P().nUsbDeviceIndex >= 0)
        AppendLine(out, "ComputerPort: USB");
    else
        AppendLine(out, "ComputerPort: COM" + std::to_string(P().nPortNumber));
    AppendLine(out, ToggleClosingTag(SectionTag(module, "header")));
    AppendLine(out, "");
}

// Waits for `oks` parts, each ending in "OK", and joins their texts. The first part that does not
// end so stops the loop, so `complete` is true only if all the parts arrived. The text received up
// to then is kept even for an incomplete reply.
BlockReply ParameterLoad::Fetch(const char* command, int oks)
{
    BlockReply reply;
    reply.sent = x->Send(command);
    if (!reply.sent)
        return reply;
    for (int i = 0; i < oks; ++i) {
        const ExchangeReply part = x->Wait(10, true);
        reply.text += part.text;
        reply.complete = part.code == kReplyOk;
        if (!reply.complete)
            break;
    }
    return reply;
}

void ParameterLoad::DecideMultiCondition()
{
    int spectralUnit = -1;
    // The spectral unit is asked only if the capabilities do not settle the matter by themselves,
    // say that it depends on the unit, and an instrument is connected. Offline the unit stays -1.
    if (!models::HasMultiConditionAbility(Caps(), -1) && Caps().multiConditionByUnit && x)
        spectralUnit = x->SpectralUnitVersion();
    d.conditions.s_bMultiMeasurementConditionEnabled = models::HasMultiConditionAbility(Caps(), spectralUnit) ? 1 : 0;
}

// Returns false only when C7 or C9 could not be sent and the firmware is not marked as possibly
// lacking C7. Trouble with C1 does not end the load; it is noted in MissingSessionBlock.
bool ParameterLoad::LoadLists()
{
    struct List {
        const char* command;
        const char* part;
        ParameterList list;
        std::string ParameterSections::*block;
        bool present;
        // Number of "OK" endings to wait for; C9 has two, and waiting for one would leave the
        // second part unread in this call.
        int oks;
    };
    const List lists[] = {
        {"C1\r", "c1", ParameterList::C1, &ParameterSections::c1, true, 1},
        {"C7\r", "c7", ParameterList::C7, &ParameterSections::c7, Caps().blockC7, 1},
        {"C9\r", "c9", ParameterList::C9, &ParameterSections::c9, Caps().blockC9, 2},
    };
    for (const List& list : lists) {
        if (!list.present)
            continue;
        if (FromFile()) {
            // The member pointer picks the text of this list out of the sections; nothing is sent
            // to the instrument.
            evaluated += EvaluateParameterList(d, list.list, (*sections).*list.block);
            continue;
        }
        const BlockReply reply = Fetch(list.command, list.oks);
        const std::string lines = WithoutOk(reply.text);
        if (list.list == ParameterList::C1) {
            x->ClearPortClosed();
            if (!reply.complete)
                d.parameters.MissingSessionBlock = "C1 (instrument parameters)";
            // C1 is evaluated and written only when complete, unlike the lists below.
            if (reply.complete) {
                if (WritingBlocks())
                    AppendBlock(*writer, Module(), list.part, lines);
                evaluated += EvaluateParameterList(d, list.list, lines);
            }
            continue;
        }
        if (!reply.sent) {
            if (Caps().mayLackC7)
                continue;
            return false;
        }
        // An incomplete list is evaluated as far as it arrived but kept out of the file.
        if (reply.complete && WritingBlocks())
            AppendBlock(*writer, Module(), list.part, lines);
        evaluated += EvaluateParameterList(d, list.list, lines);
    }
    return true;
}

// Firmware without a readable mode counts as success and leaves the device's mode untouched. This
// has to run before LoadWhiteTables, which chooses its table by the mode.
bool ParameterLoad::LoadMeasuringMode()
{
    if (!Caps().readsMeasuringMode)
        return true;
    // Serves as fallback when the file's header has no "Measuring Mode: " line.
    std::string text = modeText;
    if (!FromFile()) {
        if (!x->Send("C3\r"))
            return false;
        const ExchangeReply reply = x->Wait(5, false);
        if (reply.code != kReplyData)
            return false;
        text = reply.text;
    } else if (const std::size_t at = sections->header.find("Measuring Mode: "); at != std::string::npos) {
        // 16 is the length of "Measuring Mode: " with its blank, so "Measuring Mode: R1" gives
        // "R1".
        text = std::string(UpToLineEnd(std::string_view(sections->header).substr(at + 16)));
    }
    ApplyMeasuringModeText(d, text);
    return true;
}

// Brings four parameters back to the values used for working, sending a command only for those
// that differ. It compares the values stored by LoadLists, so it must follow that. With
// s_nProtocol at 1, for example, "V8=2\r" is sent. The offline load leaves this step out because
// there is no instrument to send to.
void ParameterLoad::RestoreWorkingParameters()
{
    const struct {
        int number, value;
        bool differs;
    } restore[] = {
        {8, 2, d.parameters.s_nProtocol != 2},
        {16, 0, d.parameters.s_nMeasuringValueType != 0},
        {23, 1, d.parameters.s_bLaserOn == 0},
        {19, 1, d.parameters.s_nNoFlashRefresh != 1},
    };
    for (const auto& r : restore) {
        if (!r.differs)
            continue;
        char command[32];
        std::snprintf(command, sizeof command, "V%i=%i\r", r.number, r.value);
        x->Command(command);
    }
}

// Loads the table for the current mode into `white`, X3 for reflection and X4 for transmission.
// The file serves as source offline and when its checksum matched and a new file is being written;
// otherwise the instrument is asked.
void ParameterLoad::LoadWhiteTables()
{
    const bool reflection = d.measuring.MeasuringMode != 0;
    const char* present = reflection ? "X3\r" : "X4\r";
    const char* presentPart = reflection ? "x3" : "x4";
    if (x && (!FromFile() || !Writing())) {
        // The table of the other mode is fetched just for the file, so that a later load in that
        // mode finds it there. It is not evaluated here.
        if (WritingBlocks()) {
            const BlockReply other = Fetch(reflection ? "X4\r" : "X3\r");
            std::string raw = WithoutOk(other.text);
            const std::size_t firstLineEnd = raw.find('\r'); // the table's title line is not kept
            // A text of "title\rRW380=0.9\r" becomes "RW380=0.9\r"; a text without a line end is
            // emptied.
            raw.erase(0, firstLineEnd == std::string::npos ? raw.size() : firstLineEnd + 1);
            // The block is written even when its reply was incomplete, but then with no lines
            // between its tags.
            AppendBlock(*writer, Module(), reflection ? "x4" : "x3", other.complete ? raw : std::string());
        }
        const BlockReply reply = Fetch(present);
        if (!reply.complete) {
            // The first block found missing stays recorded, so an earlier C1 entry is not
            // overwritten.
            if (!d.parameters.MissingSessionBlock)
                d.parameters.MissingSessionBlock = reflection ? "X3 (white standard)" : "X4 (white standard)";
            if (WritingBlocks())
                AppendBlock(*writer, Module(), presentPart, "");
            // `white` stays at zero in this case, and the rest of the load goes on.
            return;
        }
        std::string formatted;
        ForEachLine(reply.text, [&](std::string_view line) {
            if (line.front() != 'R' && line.front() != 'T')
                return;
            WhiteStandardTable one{};
            // -1.0 marks slots that the line does not set. Zero could not serve, because a line
            // may carry the value 0.
            one.fill(-1.0);
            if (EvaluateWhiteTable(line, one) == 0)
                return;
            for (std::size_t slot = 0; slot < one.size(); ++slot) {
                if (one[slot] == -1.0)
                    continue;
                char text[64];
                // The decimal sign of %f follows the locale, so the scope has to be in force
                // before the number is printed.
                const kandrel::CLocaleScope cLocale;
                // Turns the slot back into a wavelength: slot 38 with 0.91 in an 'R' line becomes
                // "RW380= 0.910000".
                std::snprintf(text, sizeof text, "%cW%i= %f\r", line.front(), static_cast<int>(slot * 10), one[slot]);
                formatted += text;
            }
        });
        if (WritingBlocks())
            AppendBlock(*writer, Module(), presentPart, formatted);
        // The table is filled from the reply itself; the reformatted text goes to the file alone.
        evaluated += EvaluateWhiteTable(reply.text, white);
        return;
    }
    if (FromFile())
        evaluated += EvaluateWhiteTable(reflection ? sections->x3 : sections->x4, white);
}

// Reads the correction flags first and the coefficients only if flag 0 is 1. With other values the
// method ends early and no "bp" block is written.
void ParameterLoad::LoadCorrections()
{
    // Starts with the flags at 0, so firmware without correction blocks ends up with the
    // correction switched off.
    CorrectionState state;
    if (Caps().correctionBlocks) {
        if (FromFile()) {
            evaluated += EvaluateCorrectionFlags(sections->ec, state);
        } else {
            const BlockReply reply = Fetch("X5=0\r");
            x->ClearPortClosed();
            if (reply.complete)
                evaluated += EvaluateCorrectionFlags(WithoutOk(reply.text), state);
            if (WritingBlocks()) {
                std::string ec = "\r";
                if (reply.complete) {
                    // Packs the flags into bits 0 to 2: flags 1, 0, 1 give 1 + 0 + 4, hence
                    // "V109=5". EvaluateCorrectionFlags reads this form back from the file.
                    ec += "V109=" + std::to_string(state.flags[0] | state.flags[1] << 1 | state.flags[2] << 2) + "\r";
                    ec += "BP_CRC=" + std::to_string(state.checksum) + "\r";
                }
                AppendBlock(*writer, Module(), "ec", ec);
            }
        }
    }
    P().BpFlags = state.flags;
    if (P().BpFlags[0] != 1)
        return;
    std::string bp;
    // An equal checksum means the coefficients already held in the protocol object apply, which
    // saves the X5 transfer. The block text is then rebuilt from them for the file.
    if (state.checksum == P().BpChecksum) {
        const kandrel::CLocaleScope cLocale;
        for (std::size_t k = 0; k < kBpWavelengths; ++k)
            for (std::size_t j = 0; j < kBpTerms; ++j) {
                char line[80];
                // The wavelengths start at 380 in steps of 10, so k = 2 and j = 0 give a line
                // starting "BP400_0=".
                std::snprintf(line, sizeof line, "BP%i_%i=%f\r", static_cast<int>(380 + 10 * k), static_cast<int>(j),
                              P().BpCoefficients[k][j]);
                bp += line;
            }
    } else {
        if (FromFile()) {
            bp = sections->bp;
        } else {
            const BlockReply reply = Fetch("X5\r");
            if (reply.complete)
                bp = WithoutOk(reply.text);
        }
        evaluated += EvaluateCoefficients(bp, P().BpCoefficients);
        P().BpChecksum = state.checksum;
    }
    if (WritingBlocks())
        AppendBlock(*writer, Module(), "bp", bp);
}

// Runs the correction on the white standard itself and derives factors that bring the corrected
// values back to the standard. It needs `white`, the flags and the coefficients, so it comes after
// LoadWhiteTables and LoadCorrections.
void ParameterLoad::DeriveNormalisation()
{
    ZudiruvData& record = d.measuring.s_ZudiruvData;
    for (std::size_t i = 0; i < kWavelengthSlots; ++i) {
        record.White_Standard[i] = white[i];
        // The white values are put in as bands before CorrectSystematicErrors is called; its
        // result is read from Spectrum below.
        record.Bands[i] = white[i];
    }
    // Neutral factors, which remain when flag 0 is not 1.
    P().BpNormalisation.fill(1.0);
    if (P().BpFlags[0] == 1) {
        P().CorrectSystematicErrors();
        for (std::size_t k = 0; k < kBpWavelengths; ++k) {
            const double corrected = record.Spectrum[k];
            // Slot 38 is 380, the wavelength of k = 0. A standard of 0.90 that is corrected to
            // 0.75 gives 0.90 / 0.75 = 1.2; a corrected value of 0 would divide by zero and gets
            // 1.0.
            P().BpNormalisation[k] = corrected != 0.0 ? white[38 + k] / corrected : 1.0;
        }
    }
    // Takes the white values out of the bands again, whether or not the correction ran.
    for (double& band : record.Bands)
        band = 1.0;
}

// Completes the text begun by WriteHeader, adds the sections of other modules and replaces the
// file. Until this point the new file exists only in memory, so a load that ends early leaves the
// old one as it was.
void ParameterLoad::FinishFile()
{
    std::string& out = *writer;
    const std::string module(Module());
    // Closes the content tag opened in RunInstrumentLoad. For blocks taken from the file,
    // CopyParameterSectionBody has already written these closing tags.
    if (!FromFile()) {
        AppendLine(out, ToggleClosingTag(SectionTag(module, "content")));
        AppendLine(out, SectionTag(module, "crc"));
        // Without an instrument checksum this is an empty line, which the readers drop. The next
        // load then finds no checksum for the section and fetches the blocks again.
        AppendLine(out, instrumentChecksum);
        AppendLine(out, ToggleClosingTag(SectionTag(module, "crc")));
        AppendLine(out, "");
        AppendLine(out, ToggleClosingTag(SectionTag(module)));
    }
    // Sections of other modules are carried over only from a file whose tags balance and which has
    // a version block, because the copying finds the passages to skip by those tags.
    if (FromFile() || checksumRead == 0 || checksumRead == -2)
        CopyOtherParameterSections(oldLines, module, out);
    AtomicFileWriter file;
    // The steps run in this order and stop at the first failure, so Commit is reached only after a
    // successful write.
    if (!file.Open(path) || !file.Write(out) || !file.Commit())
        Report(P(), err::UnableToOpenFile, {path.c_str(), std::strerror(file.Error())});
}

// The identity comes first because the module number selects the section, and the checksum is read
// before the file is opened so the two can be compared. A return of 0 before FinishFile leaves the
// parameter file unchanged.
int ParameterLoad::RunInstrumentLoad()
{
    d.parameters.MissingSessionBlock = nullptr;
    if (x->PortClosed())
        return 0;
    x->Purge();
    if (x->Send("GV\r"))
        x->Wait(3, false);
    x->Pause(2);
    ReadIdentityTexts();
    SetInstrumentClock();
    if (Caps().parameterChecksum) {
        std::string reply;
        // A reply that starts with "OK\r" is a bare acknowledgement without a checksum, and
        // shorter texts cannot hold the five characters.
        if (x->Command("CRC_SEND\r", &reply) && reply.rfind("OK\r", 0) != 0 && reply.size() >= 5)
            instrumentChecksum = reply.substr(0, 5);
    }
    OpenParameterFile();
    if (Writing())
        WriteHeader();
    // The file replaces the block transfers only if the instrument delivered a checksum, the file
    // has one for this module, and both are equal.
    if (instrumentChecksum.size() == 5 && checksumRead == 0 && fileChecksum == instrumentChecksum) {
        if (Writing())
            CopyParameterSectionBody(oldLines, Module(), *writer);
        // Makes FromFile() true, so the steps below read the sections instead of fetching. It must
        // come after the decision to copy the old section body.
        sections.emplace();
        if (ReadParameterSections(oldLines, Module(), *sections) == 0)
            return 0;
    } else if (Writing()) {
        // The blocks appended by the following steps belong inside this tag; FinishFile closes it.
        AppendLine(*writer, SectionTag(Module(), "content"));
    }
    DecideMultiCondition();
    if (!FromFile() && x->Identify() == 0)
        return 0;
    if (!LoadLists() || !LoadMeasuringMode())
        return 0;
    RestoreWorkingParameters();
    LoadWhiteTables();
    LoadCorrections();
    DeriveNormalisation();
    if (Writing())
        FinishFile();
    if (std::strcmp(d.identity.s_pSerialNumber, "0") == 0)
        Report(P(), err::CalibrationDataLost);
    return evaluated;
}

// Does without the instrument: the module number comes from the parameters set by the caller, and
// serial number, model and firmware version from the file's header. The capabilities must be
// resolved from that version before the lists are read, since they decide which blocks are
// evaluated.
int ParameterLoad::RunOfflineLoad()
{
    d.parameters.MissingSessionBlock = nullptr;
    CopyText(d.identity.s_pModulNumber, sizeof d.identity.s_pModulNumber, d.parameters.ParamModuleNumber);
    bool opened = false;
    oldLines = ReadParameterLines(d.parameters.ParamFilePath, &opened);
    if (!opened) {
        DebugMessage("Zudiruv_ini.txt nicht vorhanden bzw kann nicht geoeffnet werden.");
        return 0;
    }
    // Must exist before LoadLists and the later steps, which would otherwise turn to the exchange
    // that is null here.
    sections.emplace();
    if (ReadParameterSections(oldLines, Module(), *sections) == 0) {
        DebugMessage("Zudiruv_ini.txt: keine Daten zu lesen.");
        return 0;
    }
    const std::string& header = sections->header;
    const std::size_t sn = header.find("SN=");
    // Three characters are skipped for "SN="; without such a line the serial number becomes empty.
    CopyText(d.identity.s_pSerialNumber2, sizeof d.identity.s_pSerialNumber2,
             sn == std::string::npos ? std::string_view() : UpToLineEnd(std::string_view(header).substr(sn + 3)));
    std::string_view model;
    ForEachLine(header, [&](std::string_view line) {
        // The first header line containing "ver:" is taken as the model text; later ones are
        // ignored.
        if (model.empty() && line.find("ver:") != std::string_view::npos)
            model = line;
    });
    CopyText(d.identity.s_pModel, sizeof d.identity.s_pModel, model);
    // The model code is needed first, as the version parsing below depends on it.
    P().nModelCode = models::ModelCodeOfFile(model);
    // One blank after "ver:" is skipped as the identification does; read as the major digit it
    // would give a meaningless version.
    P().nFirmwareVersion = std::max(models::ParseVersionField(model, true, P().nModelCode == 50), 0);
    P().ResolveCapabilities();
    // Skips "Mode:" and one blank, 6 characters in total. The size test keeps substr from throwing
    // when the header ends right there.
    if (const std::size_t at = header.find("Mode:"); at != std::string::npos && at + 6 <= header.size())
        modeText = std::string(UpToLineEnd(std::string_view(header).substr(at + 6))).substr(0, 99);
    DecideMultiCondition();
    if (!LoadLists() || !LoadMeasuringMode())
        return 0;
    LoadWhiteTables();
    LoadCorrections();
    DeriveNormalisation();
    if (std::strcmp(d.identity.s_pSerialNumber, "0") == 0)
        Report(P(), err::CalibrationDataLost);
    return evaluated;
}

} // namespace

int LoadParametersFromInstrument(CZudiruvOperations& device, ParameterExchange& exchange)
{
    // The object lives for this one call, so no state passes from one load to the next except
    // through the device.
    return ParameterLoad(device, &exchange).RunInstrumentLoad();
}

int LoadParametersOffline(CZudiruvOperations& device)
{
    return ParameterLoad(device, nullptr).RunOfflineLoad();
}

// Expects "hh:mm:ss dd.mm.yyyy" after the '=' and compares it with `now` as local time. Returns
// false, with `command` untouched, when the text cannot be read or the clock is close enough.
bool InstrumentClockCommand(const std::string& reply, std::time_t now, std::string& command)
{
    const std::size_t equals = reply.find('=');
    if (equals == std::string::npos)
        return false;
    std::tm instrument{};
    if (std::sscanf(reply.c_str() + equals + 1, "%d:%d:%d %d.%d.%d", &instrument.tm_hour, &instrument.tm_min,
                    &instrument.tm_sec, &instrument.tm_mday, &instrument.tm_mon, &instrument.tm_year) != 6)
        return false;
    // std::tm counts months from 0 and years from 1900, so 3 and 2024 become 2 and 124.
    instrument.tm_mon -= 1;
    instrument.tm_year -= 1900;
    // A negative value lets mktime find out itself whether daylight saving time applies; 0 would
    // put summer times an hour off.
    instrument.tm_isdst = -1;
    const std::time_t then = std::mktime(&instrument);
    if (then == static_cast<std::time_t>(-1))
        return false;
    const double offset = std::difftime(then, now);
    // The deviation counts in both directions: 1740 seconds fast or slow is accepted, 1741 leads
    // to a command.
    if (offset <= kClockTolerance && offset >= -kClockTolerance)
        return false;
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // Sets the clock to the computer's local time, with leading zeros: 9:05 on 5 March 2024 gives
    // "AST=09:05:00 05.03.2024\r".
    std::snprintf(text, sizeof text, "AST=%02i:%02i:%02i %02i.%02i.%04i\r", local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    command = text;
    return true;
}

} // namespace kandrel
