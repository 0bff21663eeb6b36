// The model table: what each identification reply line gives, and the capabilities record that the
// model text, the firmware version and the model code resolve to.
#include "control/ModelTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace m = kandrel::models;

namespace {

// The cases fill this struct by position, so the order of the fields is part of the table. The
// four neighbouring bools would still compile if two columns were swapped, and the error would
// show only as failed expectations.
struct LineCase {
    const char* line;
    // The firmware is the version in hundredths, so "ver: 3.27" is expected as 327. The number is
    // not always the printed one: the T100 line with 1.45 is expected as 100.
    int row, modelCode, firmware;
    bool tableCommands, transmission, reflection, extrapolate;
};

// Classify turns a reply line into an Identity, and FirmwareOf then reads the version from the
// same line with that Identity at hand. The order matters because the version depends on the
// model: "1.45" gives 100 on a T100 but 145 on a T50.
TEST(ModelTable, IdentificationRows)
{
    // The words after the model name choose the measuring modes. On a T50 or a Pivra no such word
    // gives reflection only, and "RT" gives both. A lone "T" gives transmission only and wins over
    // "RT", as the line "nox T RT" shows. The T100 has both modes without any word. The X9 line
    // matches no known model and falls to row 8 with model code 1000. Row 3 is shared by the Pivra
    // and QMX names, and "ver:3.27" shows that the space after the colon is optional.
    const LineCase cases[] = {
        {"Zudiruv T100 ver: 1.45", 1, 1000, 100, true, true, true, false},
        {"Zudiruv T100 ver: 2.45", 1, 1000, 245, true, true, true, false},
        {"Zudiruv T50 ver: 1.45", 2, 50, 145, true, false, true, false},
        {"Zudiruv T50 RT ver:3.27", 2, 50, 327, true, true, true, false},
        {"Zudiruv Pivra T ver: 6.10", 3, 50, 610, true, true, false, false},
        {"Zudiruv Pivra ver: 6.10", 3, 50, 610, true, false, true, false},
        {"Zudiruv PIVRA-VQ RT ver: 6.95", 3, 50, 695, true, true, true, false},
        {"Zudiruv QMX Pvq ver: 6.82", 3, 50, 682, true, false, true, false},
        {"Zudiruv T40 ver: 4.19", 4, 50, 419, true, false, true, false},
        {"Zudiruv nox ver: 5.22", 5, 50, 522, false, false, true, true},
        {"Zudiruv nox T RT ver: 5.22", 5, 50, 522, false, true, false, true},
        {"Zudiruv vq spectral unit ver: 6.95", 7, 50, 695, false, false, true, true},
        {"Zudiruv X9 ver: 3.00", 8, 1000, 300, false, true, true, false},
    };
    for (const LineCase& c : cases) {
        // The expectations below do not print the reply line, so the trace is what tells which
        // case failed.
        SCOPED_TRACE(c.line);
        const m::Identity id = m::Classify(c.line);
        EXPECT_EQ(id.row, c.row);
        EXPECT_EQ(id.modelCode, c.modelCode);
        EXPECT_EQ(m::FirmwareOf(c.line, id), c.firmware);
        EXPECT_EQ(id.tableCommands, c.tableCommands);
        EXPECT_EQ(id.transmission, c.transmission);
        EXPECT_EQ(id.reflection, c.reflection);
        EXPECT_EQ(id.extrapolate, c.extrapolate);
        EXPECT_FALSE(id.bootManager);
    }
    // The boot manager gets model code 0, which is neither 50 nor 1000, so rules that compare with
    // either code must leave it out on purpose. ModelCodeRules checks what code 0 leads to.
    const m::Identity boot = m::Classify("Zudiruv Boot Manager");
    EXPECT_TRUE(boot.bootManager);
    EXPECT_EQ(boot.modelCode, 0);
    EXPECT_EQ(m::ParseBootVersion("Version 2.05"), 205);
    // A reply that only begins like a version, with no number after the word, must give -1 and not
    // 0, so that a caller can tell an unreadable version from a low one.
    EXPECT_EQ(m::ParseBootVersion("Versions"), -1);
    // A line without the field and a field without digits give the same -1, so the result does not
    // tell the two failures apart.
    EXPECT_EQ(m::ParseVersionField("no version here", true, true), -1);
    EXPECT_EQ(m::ParseVersionField("ver: x.yz", true, true), -1);
}

using Caps = kandrel::Capabilities;
using Flag = bool Caps::*;

// The flags a model text decides, by name, so that a case names those that hold and every other
// one is checked not to.
const std::pair<std::string_view, Flag> kTextFlags[] = {
    {"handheld", &Caps::handheld},
    {"vqLine", &Caps::vqLine},
    {"vqFamily", &Caps::vqFamily},
    {"networkUnit", &Caps::networkUnit},
    {"camera", &Caps::camera},
    {"spectralUnitCheck", &Caps::spectralUnitCheck},
    {"clockReplyEndsWithOk", &Caps::clockReplyEndsWithOk},
    {"calibratesInPlace", &Caps::calibratesInPlace},
    {"qmx", &Caps::qmx},
    {"t40", &Caps::t40},
    {"plainT40", &Caps::plainT40},
    {"pivraTable", &Caps::pivraTable},
    {"vqScanner", &Caps::vqScanner},
    {"modularVq", &Caps::modularVq},
    {"checksUnits", &Caps::checksUnits},
    {"tableTransmission", &Caps::tableTransmission},
    {"measurementConditions", &Caps::measurementConditions},
    {"conditionsInHeader", &Caps::conditionsInHeader},
    {"parameterChecksum", &Caps::parameterChecksum},
    {"mayLackC7", &Caps::mayLackC7},
    {"columnLines", &Caps::columnLines},
    {"filterPrompts", &Caps::filterPrompts},
    {"filterPromptsInColumns", &Caps::filterPromptsInColumns},
    {"cornerMap", &Caps::cornerMap},
    {"offsetsCornerD", &Caps::offsetsCornerD},
    {"spotMode", &Caps::spotMode},
    {"repairsSaturation", &Caps::repairsSaturation},
    {"skipsPendingOnWake", &Caps::skipsPendingOnWake},
    {"uBeforeCalibration", &Caps::uBeforeCalibration},
    {"storedWhiteStandard", &Caps::storedWhiteStandard},
    {"whiteWithS2", &Caps::whiteWithS2},
    {"detectsFilters", &Caps::detectsFilters},
    {"whiteByWavelength", &Caps::whiteByWavelength},
    {"wavelengthDivision", &Caps::wavelengthDivision},
    {"reportTestsRecognitionKey", &Caps::reportTestsRecognitionKey},
    {"firmwareSyncsFolder", &Caps::firmwareSyncsFolder},
    {"rebootsAfterFirmware", &Caps::rebootsAfterFirmware},
    {"bootManager", &Caps::bootManager},
};

struct FamilyCase {
    const char* model;
    // The list does not own its names. The braces that initialise the local cases array keep the
    // backing storage alive for as long as that array lives. A FamilyCase copied out of the test
    // would refer to storage that is gone.
    std::initializer_list<std::string_view> on;
};

// Firmware and model code stay fixed here, so differences between the cases come from the text
// alone. A new flag that depends on the text has to be entered in kTextFlags first, because the
// loop walks that table and a name found only in a case's list is not looked up.
TEST(ModelTable, FamiliesOfTheModelText)
{
    // The match depends on upper and lower case: "Pivra-vq" keeps filterPrompts and lacks
    // modularVq, while "PIVRA-VQ" is the other way round. The empty text shows which flags hold by
    // default, namely firmwareSyncsFolder and rebootsAfterFirmware. Some models take them away:
    // nox loses the reboot, the vq spectral unit and QUEL lose both.
    const FamilyCase cases[] = {
        {"Zudiruv T100 ver: 6.95", {"uBeforeCalibration", "firmwareSyncsFolder", "rebootsAfterFirmware"}},
        {"Zudiruv T50 RT ver: 6.95", {"offsetsCornerD", "firmwareSyncsFolder", "rebootsAfterFirmware"}},
        {"Zudiruv T40 ver: 6.95",
         {"t40", "plainT40", "tableTransmission", "mayLackC7", "columnLines", "cornerMap", "whiteByWavelength",
          "wavelengthDivision", "reportTestsRecognitionKey", "firmwareSyncsFolder", "rebootsAfterFirmware"}},
        {"Zudiruv Pivra ver: 6.95",
         {"pivraTable", "tableTransmission", "columnLines", "filterPrompts", "filterPromptsInColumns", "cornerMap",
          "detectsFilters", "whiteByWavelength", "wavelengthDivision", "reportTestsRecognitionKey",
          "firmwareSyncsFolder", "rebootsAfterFirmware"}},
        // "-vq" skips the filter prompts of a column scan and leaves the pixel-ratio route.
        {"Zudiruv Pivra-vq ver: 6.95",
         {"vqFamily", "pivraTable", "vqScanner", "tableTransmission", "measurementConditions", "conditionsInHeader",
          "columnLines", "filterPrompts", "cornerMap", "storedWhiteStandard", "detectsFilters", "whiteByWavelength",
          "reportTestsRecognitionKey", "firmwareSyncsFolder", "rebootsAfterFirmware"}},
        {"Zudiruv PIVRA-VQ RT ver: 6.95",
         {"vqFamily", "pivraTable", "vqScanner", "modularVq", "tableTransmission", "measurementConditions",
          "conditionsInHeader", "columnLines", "cornerMap", "storedWhiteStandard", "detectsFilters",
          "whiteByWavelength", "reportTestsRecognitionKey", "firmwareSyncsFolder", "rebootsAfterFirmware"}},
        {"Zudiruv QMX ver: 6.95",
         {"qmx", "filterPrompts", "filterPromptsInColumns", "cornerMap", "offsetsCornerD", "detectsFilters",
          "whiteByWavelength", "wavelengthDivision", "firmwareSyncsFolder", "rebootsAfterFirmware"}},
        {"Zudiruv QMX Pvq ver: 6.95",
         {"vqFamily", "networkUnit", "camera", "spectralUnitCheck", "clockReplyEndsWithOk", "calibratesInPlace", "qmx",
          "checksUnits", "measurementConditions", "conditionsInHeader", "cornerMap", "offsetsCornerD",
          "repairsSaturation", "storedWhiteStandard", "detectsFilters", "firmwareSyncsFolder", "rebootsAfterFirmware"}},
        {"Zudiruv nox ver: 6.95",
         {"handheld", "measurementConditions", "conditionsInHeader", "parameterChecksum", "spotMode",
          "skipsPendingOnWake", "whiteWithS2", "firmwareSyncsFolder"}},
        {"Zudiruv vq spectral unit ver: 6.95",
         {"vqLine", "measurementConditions", "conditionsInHeader", "spotMode", "repairsSaturation",
          "skipsPendingOnWake", "storedWhiteStandard", "whiteWithS2"}},
        {"Zudiruv QUEL 99-2 ver: 6.95", {}},
        {"Zudiruv Boot Manager", {"bootManager", "firmwareSyncsFolder", "rebootsAfterFirmware"}},
        {"", {"firmwareSyncsFolder", "rebootsAfterFirmware"}},
    };
    for (const FamilyCase& c : cases) {
        // Resolve gets the firmware as a number, 695 for 6.95, beside the text. The flags of this
        // table that also have a firmware threshold would change if this number were lowered.
        const Caps caps = m::Resolve(c.model, 695, 50);
        for (const auto& [name, flag] : kTextFlags) {
            // The expectation starts false and turns true only when the name is found in the
            // case's list. An empty list, as for QUEL, therefore demands that the whole table of
            // flags is off, which catches a text rule that matches too widely.
            bool expected = false;
            for (std::string_view on : c.on)
                expected = expected || on == name;
            // The member pointer reads the flag out of the record, so one loop covers them all.
            // The streamed text names model and flag, since a bare true or false would not say
            // which pair failed.
            EXPECT_EQ(caps.*flag, expected) << c.model << ": " << name;
        }
    }
}

// Firmware gates: the first version at which each flag changes, on a model no text rule touches.
TEST(ModelTable, FirmwareGates)
{
    // A gate is a flag that flips once as the version rises. Two probes on either side of the edge
    // are enough to pin it, and a threshold moved by one fails one of them.
    struct Gate {
        std::string_view name;
        Flag flag;
        int from;   // the first version of the new state
        bool below; // the flag holds below `from` (else from `from` on)
    };
    // The flags named after modular or network units switch on here by version alone, for a text
    // that names no such unit. A true value in one of them does not show what kind of unit is
    // connected; that has to come from flags such as networkUnit.
    const Gate gates[] = {
        {"framedCommands", &Caps::framedCommands, 319, false},
        {"answersEveryCommand", &Caps::answersEveryCommand, 369, false},
        {"writePause", &Caps::writePause, 300, true},
        {"slowNetworkFirmware", &Caps::slowNetworkFirmware, 570, true},
        {"blockCrc", &Caps::blockCrc, 212, false},
        {"serialAndModuleNumber", &Caps::serialAndModuleNumber, 400, false},
        {"blockC7", &Caps::blockC7, 419, false},
        {"blockC9", &Caps::blockC9, 675, false},
        {"correctionBlocks", &Caps::correctionBlocks, 420, false},
        {"storesCorrectionMode", &Caps::storesCorrectionMode, 400, false},
        {"readsMeasuringMode", &Caps::readsMeasuringMode, 200, false},
        {"scaledIntegrationTime", &Caps::scaledIntegrationTime, 200, true},
        {"lacksParameters80To89", &Caps::lacksParameters80To89, 205, true},
        {"apertureSettable", &Caps::apertureSettable, 408, false},
        {"apertureQuery", &Caps::apertureQuery, 411, false},
        {"acknowledgesReadings", &Caps::acknowledgesReadings, 627, false},
        {"scansRepeats", &Caps::scansRepeats, 371, false},
        {"keepsRepeatsPerPatch", &Caps::keepsRepeatsPerPatch, 371, false},
        {"fastLineParameter", &Caps::fastLineParameter, 307, false},
        {"edgeSearch", &Caps::edgeSearch, 362, false},
        {"lineSearch", &Caps::lineSearch, 417, false},
        {"wakesBeforeCalibration", &Caps::wakesBeforeCalibration, 369, false},
        {"contactlessParameter", &Caps::contactlessParameter, 344, false},
        {"parameter166", &Caps::parameter166, 675, false},
        {"insertKey", &Caps::insertKey, 350, false},
        {"parameter84BeforeInsert", &Caps::parameter84BeforeInsert, 307, false},
        {"autoPositioningKey", &Caps::autoPositioningKey, 350, false},
        {"positionQuery", &Caps::positionQuery, 350, false},
        {"pausesAfterMove", &Caps::pausesAfterMove, 300, true},
        {"longPauseBeforeMeasuring", &Caps::longPauseBeforeMeasuring, 300, true},
        {"rebootPacket", &Caps::rebootPacket, 102, false},
        {"modularBasicData", &Caps::modularBasicData, 721, false},
        {"modularPlatformPotValues", &Caps::modularPlatformPotValues, 731, false},
        {"modularParksWithGC3", &Caps::modularParksWithGC3, 721, false},
        {"networkRepeatsReflection", &Caps::networkRepeatsReflection, 627, false},
        {"networkTestsMotors", &Caps::networkTestsMotors, 704, true},
        {"networkPlatformPotValues", &Caps::networkPlatformPotValues, 708, false},
        {"networkPlatformTransmissionPotValues", &Caps::networkPlatformTransmissionPotValues, 709, false},
        {"networkBasicData", &Caps::networkBasicData, 724, false},
        {"networkExtendedReport", &Caps::networkExtendedReport, 704, false},
    };
    for (const Gate& g : gates) {
        // For writePause, with 300 and true, this line expects true at 299 and the next expects
        // false at 300. Model code 1000 is needed: with code 50 the flags scaledIntegrationTime,
        // lacksParameters80To89 and readsMeasuringMode do not change at their thresholds, as
        // ModelCodeRules shows for version 150. The call binds tighter than the member pointer
        // operator, so no brackets are needed around Resolve.
        EXPECT_EQ(m::Resolve("Zudiruv X9", g.from - 1, 1000).*g.flag, g.below) << g.name;
        EXPECT_EQ(m::Resolve("Zudiruv X9", g.from, 1000).*g.flag, !g.below) << g.name;
    }
}

// Rules of a model text and a firmware version together.
TEST(ModelTable, ModelAndFirmwareRules)
{
    // Unlike a Gate, a case here checks one version only, so a threshold takes two rows, one on
    // each side of the edge. The name serves only the failure message; the flag pointer decides
    // what is read.
    struct Case {
        const char* model;
        int firmware;
        std::string_view name;
        Flag flag;
        bool expected;
    };
    // Several rows override a general gate for one model. The insertKey flag starts at 350 on a
    // plain model but at 500 on a T40, and apertureSettable starts at 408 but at 511 on a nox. The
    // vq spectral unit has no contactlessParameter even at 700, although the general gate is 344.
    // The space at the end of "QMX Pvq " matters, because the network platform is recognised by
    // "Pvq " with its space. In "nox T100" the handheld name cancels the T100 rule.
    const Case cases[] = {
        {"QMX Pvq ver: 6.02", 602, "readsUnitVersions", &Caps::readsUnitVersions, true},
        {"QMX Pvq ver: 6.01", 601, "readsUnitVersions", &Caps::readsUnitVersions, false},
        {"PIVRA-VQ", 602, "readsUnitVersions", &Caps::readsUnitVersions, true},
        {"nox", 700, "readsUnitVersions", &Caps::readsUnitVersions, false},
        {"nox", 522, "clock", &Caps::clock, true},
        {"nox", 521, "clock", &Caps::clock, false},
        {"QMX Pvq ", 665, "clock", &Caps::clock, true},
        {"QMX Pvq ", 664, "clock", &Caps::clock, false},
        {"vq spectral unit", 681, "clock", &Caps::clock, true},
        {"vq spectral unit", 680, "clock", &Caps::clock, false},
        {"T100", 700, "clock", &Caps::clock, false},
        {"vq spectral unit", 695, "multiCondition", &Caps::multiCondition, true},
        {"vq spectral unit", 694, "multiCondition", &Caps::multiCondition, false},
        {"QMX Pvq ", 682, "multiConditionByUnit", &Caps::multiConditionByUnit, true},
        {"QMX Pvq ", 681, "multiConditionByUnit", &Caps::multiConditionByUnit, false},
        {"QMX Pvq ", 675, "commandIntegrationTime", &Caps::commandIntegrationTime, true},
        {"QMX Pvq ", 674, "commandIntegrationTime", &Caps::commandIntegrationTime, false},
        {"T100", 700, "commandIntegrationTime", &Caps::commandIntegrationTime, false},
        {"nox", 527, "calibrationTag", &Caps::calibrationTag, true},
        {"nox", 526, "calibrationTag", &Caps::calibrationTag, false},
        {"Zudiruv vq spectral unit", 700, "contactlessParameter", &Caps::contactlessParameter, false},
        {"QMX", 344, "qmxContactlessSwitch", &Caps::qmxContactlessSwitch, true},
        {"QMX", 343, "qmxContactlessSwitch", &Caps::qmxContactlessSwitch, false},
        {"T50", 700, "qmxContactlessSwitch", &Caps::qmxContactlessSwitch, false},
        {"QMX", 405, "doorCommands", &Caps::doorCommands, true},
        {"QMX", 404, "doorCommands", &Caps::doorCommands, false},
        {"PIVRA-VQ", 715, "whiteInsertCheck", &Caps::whiteInsertCheck, true},
        {"PIVRA-VQ", 714, "whiteInsertCheck", &Caps::whiteInsertCheck, false},
        {"Pivra-vq", 715, "whiteInsertCheck", &Caps::whiteInsertCheck, true},
        {"T100", 800, "whiteInsertCheck", &Caps::whiteInsertCheck, false},
        {"T40", 500, "insertKey", &Caps::insertKey, true},
        {"T40", 499, "insertKey", &Caps::insertKey, false},
        {"nox", 511, "apertureSettable", &Caps::apertureSettable, true},
        {"nox", 510, "apertureSettable", &Caps::apertureSettable, false},
        {"T100", 407, "pausesInsteadOfAperture", &Caps::pausesInsteadOfAperture, true},
        {"T100", 408, "pausesInsteadOfAperture", &Caps::pausesInsteadOfAperture, false},
        {"T50", 407, "pausesInsteadOfAperture", &Caps::pausesInsteadOfAperture, false},
        {"nox T100", 407, "pausesInsteadOfAperture", &Caps::pausesInsteadOfAperture, false},
    };
    // Model code 50 is passed even for the T100, so the T100 rows show that
    // pausesInsteadOfAperture follows the text and not the code.
    for (const Case& c : cases)
        EXPECT_EQ(m::Resolve(c.model, c.firmware, 50).*c.flag, c.expected) << c.model << " " << c.firmware << ": " << c.name;

    // A network unit's multi-condition ability rests on its spectral unit.
    const Caps network = m::Resolve("QMX Pvq ver: 6.82", 682, 50);
    // Both sides must be new enough: the platform at 682 and its spectral unit at 695. The next
    // two lines lower one side at a time, the unit to 694 and then the platform to 681, and either
    // is enough to lose the ability.
    EXPECT_TRUE(m::HasMultiConditionAbility(network, 695));
    EXPECT_FALSE(m::HasMultiConditionAbility(network, 694));
    EXPECT_FALSE(m::HasMultiConditionAbility(m::Resolve("QMX Pvq ver: 6.81", 681, 50), 695));
    // A spectral unit connected by itself answers from its own firmware, so the second argument
    // plays no part and may be -1, the value the parsers give for an unreadable version.
    EXPECT_TRUE(m::HasMultiConditionAbility(m::Resolve("vq spectral unit", 695, 50), -1));

    // The command depends on the firmware as well as on the number passed: 34 gives "ML3" at 626
    // and "ML6" at 627. The results are C strings, so they are compared by content; EXPECT_EQ
    // would compare addresses.
    EXPECT_STREQ(m::HandheldLineCommand(m::Resolve("nox", 500, 50), 35), "ML4");
    EXPECT_STREQ(m::HandheldLineCommand(m::Resolve("nox", 627, 50), 34), "ML6");
    EXPECT_STREQ(m::HandheldLineCommand(m::Resolve("nox", 626, 50), 34), "ML3");
    // A parameter is lacking only if the record says so and the number falls in the affected
    // range. At 204 on a T100, 85 is lacking and 90 is not. At 205 the gap is closed, and a record
    // with model code 50 has no gap even at 204.
    EXPECT_TRUE(m::LacksParameter(m::Resolve("T100", 204, 1000), 85));
    EXPECT_FALSE(m::LacksParameter(m::Resolve("T100", 204, 1000), 90));
    EXPECT_FALSE(m::LacksParameter(m::Resolve("T100", 205, 1000), 85));
    EXPECT_FALSE(m::LacksParameter(m::Resolve("T50", 204, 50), 85));
}

// What the model code decides, and the firmware rules that depend on it.
TEST(ModelTable, ModelCodeRules)
{
    struct Case {
        int modelCode, firmware;
        // The columns are shorter than the flags they stand for: head is headCommands, headPerStep
        // is headDownPerStep, and skipsP2P3 is skipsHeadPositions. The code50 column covers four
        // flags at once and, reversed, offsetRawWords.
        bool head, headPerStep, code50, skipsP2P3, scaled, lacks, measuringMode;
    };
    // Code 0 separates rules that otherwise look alike: headCommands holds for it as for 1000,
    // while headDownPerStep holds for 1000 only. The three rows with code 1000 step through two
    // thresholds. At 199 the integration time is scaled and parameters are lacking, at 204 only
    // the parameters are still lacking, and at 205 neither holds. The row with code 50 at 150
    // shows that these old-firmware rules do not reach that code.
    const Case cases[] = {
        {50, 362, false, false, true, true, false, false, true},
        {50, 363, false, false, true, false, false, false, true},
        {50, 150, false, false, true, true, false, false, true},
        {1000, 199, true, true, false, false, true, true, false},
        {1000, 204, true, true, false, false, false, true, true},
        {1000, 205, true, true, false, false, false, false, true},
        {0, 300, true, false, false, false, false, false, true}, // the boot manager
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.modelCode) + " " + std::to_string(c.firmware));
        // The text names no model, so no text rule can hide or imitate the effect of the code and
        // the version.
        const Caps caps = m::Resolve("Zudiruv", c.firmware, c.modelCode);
        EXPECT_EQ(caps.modelCode, c.modelCode);
        EXPECT_EQ(caps.firmware, c.firmware);
        EXPECT_EQ(caps.headCommands, c.head);
        EXPECT_EQ(caps.headDownPerStep, c.headPerStep);
        // These four flags share one expected column because they hold exactly for code 50 in the
        // cases above. If one of them gets a rule of its own, it needs its own column.
        for (Flag code50 : {&Caps::longExposureTransmission, &Caps::matrixStraylight, &Caps::densityCorrectionA,
                            &Caps::offsetsCornerC})
            EXPECT_EQ(caps.*code50, c.code50);
        // This flag is the exact opposite of the four above, so it is also on for code 0.
        EXPECT_EQ(caps.offsetRawWords, !c.code50);
        EXPECT_EQ(caps.skipsHeadPositions, c.skipsP2P3);
        EXPECT_EQ(caps.scaledIntegrationTime, c.scaled);
        EXPECT_EQ(caps.lacksParameters80To89, c.lacks);
        EXPECT_EQ(caps.readsMeasuringMode, c.measuringMode);
    }
    EXPECT_EQ(m::ModelCodeOfFile("Zudiruv T100 ver: 2.45"), 1000);
    EXPECT_EQ(m::ModelCodeOfFile("Zudiruv X9 ver: 2.45"), 50);
    EXPECT_TRUE(m::NamesBootManager("Zudiruv T100 Boot Manager"));
    EXPECT_FALSE(m::NamesBootManager("Zudiruv T100 ver: 6.95"));
}

// The record's values that are not flags: service report, firmware update, unit versions.
TEST(ModelTable, ReportAndFirmwareUpdateValues)
{
    using K = kandrel::ServiceReportKind;
    // A zero range and block size stand for a model without flash limits of its own, and a null
    // archive for a model without a named firmware archive. Code that uses these values has to
    // test for both before dividing by the block size or opening the name.
    struct Case {
        const char* model;
        K report;
        int flashRange, flashBlock;
        const char* archive;
        int bootRate;
        int imageFlash; // bytes of a binary image the flash holds
    };
    // The values follow different words of the text. "Pvq " alone is enough for the archive, but
    // the network report also needs "QMX". The modular report and archive accept both spellings of
    // Pivra-vq, although the modularVq flag accepts only the upper-case one. The ranges are whole
    // multiples of their blocks: 0xFA000 is 250 times 4096, 0x200000 is 512 times 4096 and 0x40000
    // is 256 times 1024. The image limit 0x28000 is 163840 bytes and is the same for all rows.
    const Case cases[] = {
        {"Zudiruv QMX Pvq ver: 6.95", K::NetworkUnit, 0, 0, "Firmware_QMXvq.zip", 57600, 0x28000},
        {"Zudiruv Pvq 3 ver: 6.95", K::General, 0, 0, "Firmware_QMXvq.zip", 57600, 0x28000}, // a network unit, but no QMX
        {"Zudiruv QMX ver: 6.10", K::General, 0, 0, nullptr, 57600, 0x28000},
        {"Zudiruv Pivra-vq ver: 6.95", K::ModularUnit, 0, 0, "Firmware_Pivra_vq.zip", 57600, 0x28000},
        {"Zudiruv PIVRA-VQ ver: 6.95", K::ModularUnit, 0, 0, "Firmware_Pivra_vq.zip", 57600, 0x28000},
        {"Zudiruv nox ver: 6.95", K::General, 0xFA000, 4096, nullptr, 57600, 0x28000},
        {"Zudiruv vq spectral unit ver: 6.95", K::General, 0x200000, 4096, nullptr, 1000000, 0x28000},
        {"Zudiruv QUEL 99-2 ver: 1.00", K::General, 0x40000, 1024, nullptr, 57600, 0x28000},
        {"Zudiruv zq ver: 1.00", K::General, 0x40000, 1024, nullptr, 57600, 0x28000},
        {"Zudiruv T100 ver: 6.95", K::General, 0, 0, nullptr, 57600, 0x28000},
        {"Zudiruv T50 RT ver: 3.19", K::General, 0, 0, nullptr, 57600, 0x28000},
        {"Zudiruv T40 ver: 4.19", K::General, 0, 0, nullptr, 57600, 0x28000},
        {"Zudiruv Boot Manager", K::General, 0, 0, nullptr, 57600, 0x28000},
        {"Zudiruv X9 ver: 3.00", K::General, 0, 0, nullptr, 57600, 0x28000}, // no row: held to the same sectors
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The version printed in the text may differ from the 695 passed here, as for "ver: 1.00",
        // so these values are checked as results of the text and not of the firmware.
        const Caps caps = m::Resolve(c.model, 695, 50);
        EXPECT_EQ(caps.serviceReport, c.report);
        EXPECT_EQ(caps.flash.maxRange, c.flashRange);
        EXPECT_EQ(caps.flash.blockSize, c.flashBlock);
        // EXPECT_STREQ accepts two null pointers as equal and a null against a string as
        // different, so the rows without an archive are really checked.
        EXPECT_STREQ(caps.firmwareArchive, c.archive);
        EXPECT_EQ(caps.bootRateAfterUpdate, c.bootRate);
        EXPECT_EQ(caps.imageFlash, c.imageFlash);
    }
    // These functions take a bare version because it may belong to a unit and not to the connected
    // platform. Their thresholds are separate from the similar platform flags: the modular unit
    // has its values from 605, while modularPlatformPotValues starts at 731. Passing the
    // platform's version here would give a wrong answer.
    EXPECT_FALSE(m::EndsCalibrationItself(608));
    EXPECT_TRUE(m::EndsCalibrationItself(609));
    EXPECT_TRUE(m::ModularUnitHasPotValues(605));
    EXPECT_FALSE(m::ModularUnitHasPotValues(604));
    EXPECT_TRUE(m::NetworkSpectralUnitHasPotValues(709));
    EXPECT_FALSE(m::NetworkSpectralUnitHasPotValues(708));
    EXPECT_TRUE(m::NetworkTransmissionUnitHasPotValues(603));
    EXPECT_FALSE(m::NetworkTransmissionUnitHasPotValues(602));
    EXPECT_EQ(m::UnitOfLine("Spectral Unit ver: 1.02"), m::SpectralUnit);
    // A line that names no unit gives -1, which must be tested for before the result is used as a
    // unit.
    EXPECT_EQ(m::UnitOfLine("nothing"), -1);
}

// The identity part of the record: one row per unit family.
struct CapabilityCase {
    const char* model;
    kandrel::UnitFamily family;
    int row;
    bool tableCommands, transmission, reflection;
};

// Family and row are two separate answers. The row is the place in the model table, while the
// family also takes account of the measuring word and of units known only by their text.
TEST(ModelTable, CapabilitiesIdentity)
{
    using F = kandrel::UnitFamily;
    // A Pivra with the word "T" keeps row 3 but becomes a TransmissionTable, while a T50 with "RT"
    // stays a Table. An error reply and an empty text resolve like an unknown model, to row 8 with
    // both measuring modes and no table commands, so a caller gets a usable record and must look
    // at the family to notice the failure.
    const CapabilityCase cases[] = {
        {"Zudiruv T100 ver: 2.45", F::Table, 1, true, true, true},
        {"Zudiruv T50 RT ver:3.27", F::Table, 2, true, true, true},
        {"Zudiruv T40 ver: 4.19", F::Table, 4, true, false, true},
        {"Zudiruv Pivra T ver: 6.10", F::TransmissionTable, 3, true, true, false},
        {"Zudiruv nox ver: 5.22", F::Handheld, 5, false, false, true},
        {"Zudiruv vq spectral unit ver: 6.95", F::NetworkUnit, 7, false, false, true},
        // The network platform's own text names no row: the unknown row's values, its families by text.
        {"Zudiruv Pvq ver: 6.95", F::Unknown, 8, false, true, true},
        {"Boot Manager Version 1.02", F::BootManager, 6, true, true, true},
        {"ERROR", F::Unknown, 8, false, true, true},
        {"", F::Unknown, 8, false, true, true},
    };
    for (const CapabilityCase& c : cases) {
        SCOPED_TRACE(c.model);
        const Caps caps = m::Resolve(c.model, 600, 50);
        EXPECT_EQ(caps.family, c.family);
        EXPECT_EQ(caps.row, c.row);
        EXPECT_EQ(caps.tableCommands, c.tableCommands);
        EXPECT_EQ(caps.transmission, c.transmission);
        EXPECT_EQ(caps.reflection, c.reflection);
    }
}

// The words and thresholds of the instrument's own auto-positioning: which "AP" command a unit
// takes, how its reply reads, and what the dispatch asks of the model text.
struct AutoPositioningCase {
    const char* model;
    int firmware;
    // The columns map in this order to instrumentAutoPositioning, apWhiteLines, apShortensHeight,
    // apLineCentres, apExtraValue, apPreview and apReturnsToWhite. Seven bools in a row are easy
    // to shift by one when a case is added.
    bool hasAp, whiteLines, shortens, lineCentres, extraValue, preview, returnsToWhite;
    // The count is filled in for other models too, where it stays at 2 on the older versions, so
    // it does not show that the unit is a network platform.
    int networkValues; // values of a network platform's "AP=" command
    double widthFactor;
    // The last four repeat text flags under other names: networkUnit, camera, vqFamily and qmx.
    bool network, cameraDispatch, sensingUnitFamily, qmx;
};

TEST(ModelTable, InstrumentAutoPositioning)
{
    // The T50 rows raise one thing at a time: the command is there at 301, the extra value at 320,
    // and the width factor goes from 0.9 to 0.95 at 321. On the T40 the shortened height ends
    // between 361 and 362. On the QMX Pvq the preview comes at 641, the return to white with three
    // command values at 699, and white lines with four values at 716. The last row has "Pvq" with
    // no space on either side, so it is neither network platform nor camera and gets no white
    // lines, yet it still has four values.
    const AutoPositioningCase cases[] = {
        {"Zudiruv T50 ver: 2.99", 299, false, false, false, false, false, false, false, 2, 0.9, false, false, false, false},
        {"Zudiruv T50 ver: 3.01", 301, true, false, false, false, false, false, false, 2, 0.9, false, false, false, false},
        {"Zudiruv T50 ver: 3.20", 320, true, false, false, false, true, false, false, 2, 0.9, false, false, false, false},
        {"Zudiruv T50 ver: 3.21", 321, true, false, false, false, true, false, false, 2, 0.95, false, false, false, false},
        {"Zudiruv T40 ver: 3.61", 361, true, false, true, true, true, false, false, 2, 0.95, false, false, false, false},
        {"Zudiruv T40 ver: 3.62", 362, true, false, false, true, true, false, false, 2, 0.95, false, false, false, false},
        {"Zudiruv Pivra ver: 3.50", 350, true, false, true, true, true, false, false, 2, 0.95, false, false, false, false},
        {"Zudiruv PIVRA-VQ RT ver: 7.20", 720, true, false, false, true, true, true, true, 4, 0.95, false, false, true, false},
        {"Zudiruv QMX ver: 6.10", 610, true, false, false, false, true, false, false, 2, 0.95, false, false, false, true},
        {"Zudiruv QMX Pvq ver: 6.40", 640, true, false, false, false, true, false, false, 2, 0.95, true, true, true, true},
        {"Zudiruv QMX Pvq ver: 6.41", 641, true, false, false, false, true, true, false, 2, 0.95, true, true, true, true},
        {"Zudiruv QMX Pvq ver: 6.98", 698, true, false, false, false, true, true, false, 2, 0.95, true, true, true, true},
        {"Zudiruv QMX Pvq ver: 6.99", 699, true, false, false, false, true, true, true, 3, 0.95, true, true, true, true},
        {"Zudiruv QMX Pvq ver: 7.15", 715, true, false, false, false, true, true, true, 3, 0.95, true, true, true, true},
        {"Zudiruv QMX Pvq ver: 7.16", 716, true, true, false, false, true, true, true, 4, 0.95, true, true, true, true},
        // The network platform's word is "Pvq ", the camera dispatch's " Pvq".
        {"Zudiruv QMXPvq ver: 7.16", 716, true, true, false, false, true, true, true, 4, 0.95, true, false, true, true},
        {"Zudiruv vq-Pvq", 716, true, false, false, false, true, true, true, 4, 0.95, false, false, true, false},
    };
    for (const AutoPositioningCase& c : cases) {
        SCOPED_TRACE(c.model);
        // The version is passed as a number although the text often shows it too; the last row has
        // none in its text and relies on the number alone.
        const Caps caps = m::Resolve(c.model, c.firmware, 50);
        EXPECT_EQ(caps.instrumentAutoPositioning, c.hasAp);
        EXPECT_EQ(caps.apWhiteLines, c.whiteLines);
        EXPECT_EQ(caps.apShortensHeight, c.shortens);
        EXPECT_EQ(caps.apLineCentres, c.lineCentres);
        EXPECT_EQ(caps.apExtraValue, c.extraValue);
        EXPECT_EQ(caps.apPreview, c.preview);
        EXPECT_EQ(caps.apReturnsToWhite, c.returnsToWhite);
        EXPECT_EQ(caps.apNetworkCommandValues, c.networkValues);
        // The factor is a double, so it is compared with a tolerance of a few units in the last
        // place and not bit by bit.
        EXPECT_DOUBLE_EQ(caps.apWidthFactor, c.widthFactor);
        EXPECT_EQ(caps.networkUnit, c.network);
        EXPECT_EQ(caps.camera, c.cameraDispatch);
        EXPECT_EQ(caps.vqFamily, c.sensingUnitFamily);
        EXPECT_EQ(caps.qmx, c.qmx);
    }
}

} // namespace
