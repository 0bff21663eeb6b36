// The calibration-data file "Zudiruv_Data.txt": one section per instrument with the white data of
// reflection and transmission, written value by value through the INI module and read back at
// session start.
#include "control/CalibrationDataFile.h"

#include "object/Library.h"

#include "object/ZudiruvOperations.h"
#include "util/IniDocument.h"
#include "util/Utf8Files.h"
#include "formats/ExportText.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <system_error>

namespace kandrel {

namespace {

// Keeps an instrument's white calibration in an INI text file and loads it back into the
// protocol's arrays. Writing goes in steps: StartCalibrationSection clears the section and writes
// its head, then WriteCalibrationHalf adds reflection or transmission. The start has to come
// first, or it would wipe a half already written. LoadCalibrationData reads both halves in one
// pass. Writers and loader meet through the section name and the keys of KeyFor, so a change to
// either must keep both sides alike.
constexpr int kFirstNm = 380, kLastNm = 780, kStepNm = 10;

std::string DefaultFile(const CZudiruvOperations& d)
{
    ExportText name;
    name.Append("%s/Zudiruv_Data.txt", d.paths.s_pZudiruvPath);
    return name.Data();
}

// Prefix and wavelength without a gap: "RW" and 380 give "RW380". All wavelengths used here have
// three digits, so the width in the format adds no spaces to a key.
std::string KeyFor(const char* prefix, int nm)
{
    ExportText key;
    key.Append("%s%3i", prefix, nm);
    return key.Data();
}

// The stored number of the loaded document, or `fallback` for a missing file, section, key or
// empty value (the lookup's defaults) and for text that is no number.
double ReadNumber(const std::string& section, const std::string& key, double fallback)
{
    // Works on the document that is loaded at the moment and takes no lock itself; the caller
    // holds the lock across load and lookups.
    char buffer[kIniValueBufferSize] = {};
    const int length = IniLookUpValue(section, key, "", buffer);
    const char* begin = buffer;
    const char* end = buffer + length;
    // std::from_chars does not skip leading spaces, and the signal values are written padded to
    // five places, so 987 is stored as "  987".
    while (begin < end && *begin == ' ')
        ++begin;
    double parsed = 0.0;
    // Parsing stops at the first character that is not part of the number, so text after a valid
    // number is ignored.
    if (begin == end || std::from_chars(begin, end, parsed).ec != std::errc())
        return fallback;
    return parsed;
}

} // namespace

std::string CalibrationFileForReading(const CZudiruvOperations& d)
{
    return d.paths.s_pZudiruvDataFile[0] != '\0' ? std::string(d.paths.s_pZudiruvDataFile) : DefaultFile(d);
}

// Does not look at s_pZudiruvDataFile, so without a path from the caller the data go to the
// default file even when reading is set to another one.
std::string CalibrationFileForWriting(const CZudiruvOperations& d, const char* path)
{
    return path && path[0] != '\0' ? std::string(path) : DefaultFile(d);
}

std::string CalibrationSection(const CZudiruvOperations& d)
{
    // Both the second serial number and the module number are part of the name: when either
    // changes, the loader looks for a different section.
    ExportText name;
    name.Append("CalibrationData_%s_%s", d.identity.s_pSerialNumber2, d.identity.s_pModulNumber);
    return name.Data();
}

bool WriteCalibrationValue(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& value)
{
    IniDocumentLock lock;
    if (!IniLoadFile(file))
        return false;
    IniSetValue(section, key, value, "");
    // The result is kept so that the document is freed whether or not saving worked.
    const bool saved = IniSaveFile();
    IniFreeDocument();
    return saved;
}

bool StartCalibrationSection(const CZudiruvOperations& d, const std::string& file, const std::string& section)
{
    IniDocumentLock lock;
    // A file that does not exist yet is started empty, so that the first calibration data of a
    // new data folder are kept.
    if (!FileExistsUtf8(file.c_str())) {
        // Mode "wb" would empty an existing file and with it the sections of other instruments,
        // hence the check before it.
        std::FILE* f = OpenFileUtf8(file.c_str(), "wb");
        if (!f || std::fclose(f) != 0)
            return false;
    }
    if (!IniLoadFile(file))
        return false;
    // Removing the whole section drops the keys of an earlier calibration, so no old value can mix
    // with the new ones.
    IniRemoveSection(section);
    IniSetValue(section, "", "", " ");
    bool ok = IniSaveFile();
    IniFreeDocument();

    ExportText originator, instrumentation, created;
    originator.Append("\"%s, %s\"", kandrel::ProgramVersionText(), kandrel::LibraryVersionText());
    instrumentation.Append("\"%s,SN=%s,MN=%s,%s\"", d.identity.s_pModel, d.identity.s_pSerialNumber2, d.identity.s_pModulNumber,
                           d.identity.s_pSerialNumber);
    static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    created.Append("\"%s %d, %d  %02d:%02d\"\r\n", kMonths[local.tm_mon], local.tm_mday, local.tm_year + 1900,
                   local.tm_hour, local.tm_min);
    // The document was freed above because each of these calls loads it again. They also take the
    // lock while this function still holds it, so the lock must let the same thread in twice. With
    // the call to the left of "&& ok", every value is tried even after one has failed.
    ok = WriteCalibrationValue(file, section, "ORIGINATOR", originator.Data()) && ok;
    ok = WriteCalibrationValue(file, section, "INSTRUMENTATION", instrumentation.Data()) && ok;
    ok = WriteCalibrationValue(file, section, "CREATED", created.Data()) && ok;
    ok = WriteCalibrationValue(file, section, "Section_Initialized", "1") && ok;
    return ok;
}

// Each value is a full load and save of the file: one integration time, 41 standard values and 41
// signal values make 83 rounds for a half.
bool WriteCalibrationHalf(const CZudiruvOperations& d, const std::string& file, const std::string& section,
                          bool transmission)
{
    const CMeasuringProtocol& p = d.Protocol;
    ExportText intTime;
    intTime.Append("%i", transmission ? p.nCalTIntTime : p.nCalRIntTime);
    bool ok = WriteCalibrationValue(file, section, transmission ? "T_IntTime" : "R_IntTime", intTime.Data());
    const auto& standard = transmission ? p.CalTW : p.CalRW;
    const auto& signal = transmission ? p.CalTBW : p.CalRBW;
    // Slots are the wavelength divided by 10, so 380 to 780 nm use slots 38 to 78, here and in the
    // loader.
    for (int nm = kFirstNm; nm <= kLastNm; nm += kStepNm) {
        ExportText v;
        // Four decimals are kept for the standard, while the signal below is rounded to whole
        // counts; a loaded value can differ from the one in memory by that rounding.
        v.Append("%1.4f", standard[nm / 10]);
        ok = WriteCalibrationValue(file, section, KeyFor(transmission ? "TW" : "RW", nm), v.Data()) && ok;
    }
    for (int nm = kFirstNm; nm <= kLastNm; nm += kStepNm) {
        ExportText v;
        v.Append("%5.0f", signal[nm / 10]);
        ok = WriteCalibrationValue(file, section, KeyFor(transmission ? "TBW" : "RBW", nm), v.Data()) && ok;
    }
    return ok;
}

} // namespace kandrel

bool CZudiruvOperations::LoadCalibrationData()
{
    using namespace kandrel;
    CMeasuringProtocol& p = Protocol;
    const std::string file = CalibrationFileForReading(*this);
    const std::string section = CalibrationSection(*this);
    // One load and one write-back in the normal form for all 166 values: a lookup of its own for
    // each value rewrote the file each time and made a session start take seconds.
    IniDocumentLock lock;
    const bool loaded = IniLoadFile(file);
    // With no file or no section this becomes 0, and the arrays and integration times keep what
    // they held. Callers have to look at this flag, as the function returns true in either case.
    p.bCalSectionInitialized = static_cast<int>(ReadNumber(section, "Section_Initialized", 0.0));
    if (p.bCalSectionInitialized == 1) {
        p.nCalRIntTime = static_cast<int>(ReadNumber(section, "R_IntTime", 0.0));
        p.nCalTIntTime = static_cast<int>(ReadNumber(section, "T_IntTime", 0.0));
        for (int nm = kFirstNm; nm <= kLastNm; nm += kStepNm) {
            const std::size_t slot = static_cast<std::size_t>(nm / 10);
            // A key that is missing gets a neutral standard of 1.0 or a signal of 50000, so a
            // section with one half written still loads.
            p.CalRW[slot] = ReadNumber(section, KeyFor("RW", nm), 1.0);
            p.CalRBW[slot] = ReadNumber(section, KeyFor("RBW", nm), 50000.0);
            p.CalTW[slot] = ReadNumber(section, KeyFor("TW", nm), 1.0);
            p.CalTBW[slot] = ReadNumber(section, KeyFor("TBW", nm), 50000.0);
        }
    }
    if (loaded) {
        IniSaveFile();
        IniFreeDocument();
    }
    return true;
}
