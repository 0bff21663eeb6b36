// The model table: what each identification reply line gives, and the family and firmware rules.
#include "control/ModelTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace m = kandrel::models;

namespace {

struct LineCase {
    const char* line;
    int row, modelCode, firmware;
    bool tableCommands, transmission, reflection, extrapolate;
};

TEST(ModelTable, IdentificationRows)
{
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
    const m::Identity boot = m::Classify("Zudiruv Boot Manager");
    EXPECT_TRUE(boot.bootManager);
    EXPECT_EQ(boot.modelCode, 0);
    EXPECT_EQ(m::ParseBootVersion("Version 2.05"), 205);
    EXPECT_EQ(m::ParseBootVersion("Versions"), -1);
    EXPECT_EQ(m::ParseVersionField("no version here", true, true), -1);
    EXPECT_EQ(m::ParseVersionField("ver: x.yz", true, true), -1);
}

struct FamilyCase {
    const char* model;
    int firmware;
    bool vq, network, conditions, checksum, clock, c7Optional, multi;
};

TEST(ModelTable, Families)
{
    const FamilyCase cases[] = {
        {"Zudiruv T100 ver: 6.95", 695, false, false, false, false, false, false, false},
        {"Zudiruv nox ver: 5.22", 522, false, false, true, true, true, false, false},
        {"Zudiruv nox ver: 5.21", 521, false, false, true, true, false, false, false},
        {"Zudiruv QMX Pvq ver: 6.65", 665, true, true, true, false, true, false, false},
        {"Zudiruv QMX Pvq ver: 6.64", 664, true, true, true, false, false, false, false},
        {"Zudiruv vq spectral unit ver: 6.95", 695, false, false, true, false, true, false, true},
        {"Zudiruv vq spectral unit ver: 6.80", 680, false, false, true, false, false, false, false},
        {"Zudiruv PIVRA-VQ ver: 6.95", 695, true, false, true, false, false, false, false},
        {"Zudiruv T40 ver: 4.19", 419, false, false, false, false, false, true, false},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(m::IsVqFamily(c.model), c.vq);
        EXPECT_EQ(m::IsNetworkUnit(c.model), c.network);
        EXPECT_EQ(m::TakesMeasurementConditions(c.model), c.conditions);
        EXPECT_EQ(m::ReportsParameterChecksum(c.model), c.checksum);
        EXPECT_EQ(m::HasInstrumentClock(c.model, c.firmware), c.clock);
        EXPECT_EQ(m::MayLackC7(c.model), c.c7Optional);
        EXPECT_EQ(m::HasMultiConditionAbility(c.model, c.firmware, -1), c.multi);
    }
    // A network unit's multi-condition ability rests on its spectral unit.
    EXPECT_TRUE(m::NeedsUnitVersionsForMultiCondition("QMX Pvq ver: 6.82", 682));
    EXPECT_TRUE(m::HasMultiConditionAbility("QMX Pvq ver: 6.82", 682, 695));
    EXPECT_FALSE(m::HasMultiConditionAbility("QMX Pvq ver: 6.82", 682, 694));
    EXPECT_FALSE(m::HasMultiConditionAbility("QMX Pvq ver: 6.81", 681, 695));
}

TEST(ModelTable, FirmwareThresholds)
{
    EXPECT_TRUE(m::NeedsWritePause(299));
    EXPECT_FALSE(m::NeedsWritePause(300));
    EXPECT_FALSE(m::HasBlockC7(418));
    EXPECT_TRUE(m::HasBlockC7(419));
    EXPECT_FALSE(m::HasBlockC9(674));
    EXPECT_TRUE(m::HasBlockC9(675));
    EXPECT_TRUE(m::ScalesIntegrationTime(199, 1000));
    EXPECT_FALSE(m::ScalesIntegrationTime(199, 50));
    EXPECT_FALSE(m::ScalesIntegrationTime(200, 1000));
    EXPECT_TRUE(m::LacksParameter(85, 204, 1000));
    EXPECT_FALSE(m::LacksParameter(85, 204, 50));
    EXPECT_FALSE(m::LacksParameter(85, 205, 1000));
    EXPECT_FALSE(m::LacksParameter(90, 100, 1000));
    EXPECT_FALSE(m::CanSetAperture("nox", 510));
    EXPECT_TRUE(m::CanSetAperture("nox", 511));
    EXPECT_FALSE(m::CanSetAperture("T50", 407));
    EXPECT_TRUE(m::PausesInsteadOfAperture("T100", 407));
    EXPECT_FALSE(m::PausesInsteadOfAperture("T50", 407));
    EXPECT_EQ(m::UnitOfLine("Spectral Unit ver: 1.02"), m::SpectralUnit);
    EXPECT_EQ(m::UnitOfLine("nothing"), -1);
}

// Line measuring: which way a model measures a line, and the firmware of its commands.
TEST(ModelTable, LineMeasuring)
{
    struct Case {
        const char* model;
        bool handheld, network, columns, filters, filtersInColumns;
    };
    for (const Case& c : {Case{"Zudiruv nox", true, false, false, false, false},
                          Case{"Zudiruv vq", false, true, false, false, false},
                          Case{"Zudiruv T40", false, false, true, false, false},
                          Case{"Zudiruv Pivra", false, false, true, true, true},
                          Case{"Zudiruv Pivra-vq", false, false, true, true, false},
                          Case{"Zudiruv PIVRA-VQ", false, false, true, false, false},
                          Case{"Zudiruv QMX", false, false, false, true, true},
                          Case{"Zudiruv QMX Pvq ", false, false, false, false, false},
                          Case{"Zudiruv T100", false, false, false, false, false}}) {
        EXPECT_EQ(m::IsHandheldLineUnit(c.model), c.handheld) << c.model;
        EXPECT_EQ(m::IsNetworkLineUnit(c.model), c.network) << c.model;
        EXPECT_EQ(m::ScansColumns(c.model), c.columns) << c.model;
        EXPECT_EQ(m::ChecksFilters(c.model, false), c.filters) << c.model;
        EXPECT_EQ(m::ChecksFilters(c.model, true), c.filtersInColumns) << c.model;
    }
    EXPECT_STREQ(m::HandheldLineCommand(35, 500), "ML4");
    EXPECT_STREQ(m::HandheldLineCommand(34, 627), "ML6");
    EXPECT_STREQ(m::HandheldLineCommand(34, 626), "ML3");
    EXPECT_FALSE(m::ScansRepeats(370));
    EXPECT_TRUE(m::ScansRepeats(371));
    EXPECT_FALSE(m::HasEdgeSearch(361));
    EXPECT_TRUE(m::HasEdgeSearch(362));
    EXPECT_FALSE(m::HasLineSearch(416));
    EXPECT_TRUE(m::HasLineSearch(417));
}

} // namespace

namespace {

struct MeasuringFamilyCase {
    const char* model;
    bool handheld, cornerMap, tableTransmission, plainT40, saturation, spotMode, unitCheck, cameraPositioning;
};

TEST(ModelTable, MeasuringAndTableFamilies)
{
    const MeasuringFamilyCase cases[] = {
        {"Zudiruv nox", true, false, false, false, false, true, false, false},
        {"Zudiruv T40", false, true, true, true, false, false, false, false},
        {"Zudiruv Pivra T40", false, true, true, false, false, false, false, false},
        {"Zudiruv PIVRA-VQ", false, true, true, false, false, false, false, false},
        {"Zudiruv QMX", false, true, false, false, false, false, false, false},
        {"Zudiruv Pvq 3", false, false, false, false, true, false, true, true},
        {"Zudiruv Pvq", false, false, false, false, false, false, true, true},
        {"Zudiruv vq spectral unit", false, false, false, false, true, true, false, false},
        {"Zudiruv T100", false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(m::IsHandheld(c.model), c.handheld);
        EXPECT_EQ(m::UsesCornerMap(c.model), c.cornerMap);
        EXPECT_EQ(m::IsTableTransmissionFamily(c.model), c.tableTransmission);
        EXPECT_EQ(m::IsPlainT40(c.model), c.plainT40);
        EXPECT_EQ(m::RepairsSaturation(c.model), c.saturation);
        EXPECT_EQ(m::HasSpotMode(c.model), c.spotMode);
        EXPECT_EQ(m::ChecksUnitsBeforeMeasuring(c.model), c.unitCheck);
        EXPECT_EQ(m::RunsCameraPositioning(c.model), c.cameraPositioning);
    }
}

struct ThresholdCase {
    const char* model;
    int firmware;
    bool commandTimes, tag, wake, contactless, insertKey, whiteInsert;
};

TEST(ModelTable, MeasuringAndCalibrationThresholds)
{
    const ThresholdCase cases[] = {
        {"Zudiruv Pvq 3", 675, true, false, true, true, true, false},
        {"Zudiruv Pvq 3", 674, false, false, true, true, true, false},
        {"Zudiruv nox", 527, false, true, true, true, true, false},
        {"Zudiruv nox", 526, false, false, true, true, true, false},
        {"Zudiruv T50", 368, false, false, false, true, true, false},
        {"Zudiruv T50", 343, false, false, false, false, false, false},
        {"Zudiruv T40", 499, false, false, true, true, false, false},
        {"Zudiruv T40", 500, false, false, true, true, true, false},
        {"Zudiruv PIVRA-VQ", 715, false, false, true, true, true, true},
        {"Zudiruv vq spectral unit", 700, false, false, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.firmware));
        EXPECT_EQ(m::SetsCommandIntegrationTime(c.model, c.firmware), c.commandTimes);
        EXPECT_EQ(m::HasCalibrationTag(c.model, c.firmware), c.tag);
        EXPECT_EQ(m::WakesBeforeCalibration(c.firmware), c.wake);
        EXPECT_EQ(m::SetsContactlessParameter(c.model, c.firmware), c.contactless);
        EXPECT_EQ(m::WaitsForInsertKey(c.model, c.firmware), c.insertKey);
        EXPECT_EQ(m::ChecksWhiteInsert(c.model, c.firmware), c.whiteInsert);
    }
    EXPECT_TRUE(m::ChecksBlockCrc(212));
    EXPECT_FALSE(m::ChecksBlockCrc(211));
    EXPECT_TRUE(m::HasPositionQuery(350));
    EXPECT_FALSE(m::HasPositionQuery(349));
    EXPECT_TRUE(m::ResamplesWhiteByWavelength("Zudiruv QMX"));
    EXPECT_FALSE(m::ResamplesWhiteByWavelength("Zudiruv QMX Pvq 2"));
    EXPECT_TRUE(m::OffsetsCornerD("Zudiruv T50"));
    EXPECT_TRUE(m::DetectsFilters("Zudiruv PIVRA-VQ"));
}

TEST(ModelTable, WavelengthDivisionRoute)
{
    const std::pair<const char*, bool> cases[] = {{"T40", true},        {"Pivra", true},     {"Pivra-vq", false},
                                                  {"QMX", true},        {"QMX Pvq ", false}, {"QMX Pvq", true},
                                                  {"PIVRA-VQ", false},  {"Pvq 1", false},    {"", false}};
    for (const auto& [model, division] : cases)
        EXPECT_EQ(m::UsesWavelengthDivision(model), division) << model;
}

} // namespace

namespace {

// The capabilities record read once from a model text: one row per unit family.
struct CapabilityCase {
    const char* model;
    kandrel::UnitFamily family;
    int modelCode;
    bool tableCommands, vqLine, vqFamily, networkUnit, spotMode, camera;
};

TEST(ModelTable, CapabilitiesRecord)
{
    using F = kandrel::UnitFamily;
    const CapabilityCase cases[] = {
        {"Zudiruv T100 ver: 2.45", F::Table, 1000, true, false, false, false, false, false},
        {"Zudiruv T50 RT ver:3.27", F::Table, 50, true, false, false, false, false, false},
        {"Zudiruv T40 ver: 4.19", F::Table, 50, true, false, false, false, false, false},
        {"Zudiruv Pivra T ver: 6.10", F::TransmissionTable, 50, true, false, false, false, false, false},
        {"Zudiruv PIVRA-VQ RT ver: 6.95", F::TransmissionTable, 50, true, false, true, false, false, false},
        {"Zudiruv nox ver: 5.22", F::Handheld, 50, false, false, false, false, true, false},
        {"Zudiruv vq spectral unit ver: 6.95", F::NetworkUnit, 50, false, true, false, false, true, false},
        // The network platform's own text names no row: the unknown row's values, its families by text.
        {"Zudiruv Pvq ver: 6.95", F::Unknown, 1000, false, false, true, true, false, true},
        {"Boot Manager Version 1.02", F::BootManager, 0, true, false, false, false, false, false},
        {"ERROR", F::Unknown, 1000, false, false, false, false, false, false},
        {"", F::Unknown, 1000, false, false, false, false, false, false},
    };
    for (const CapabilityCase& c : cases) {
        SCOPED_TRACE(c.model);
        const kandrel::Capabilities caps = m::Resolve(c.model);
        EXPECT_EQ(caps.family, c.family);
        EXPECT_EQ(caps.modelCode, c.modelCode);
        EXPECT_EQ(caps.tableCommands, c.tableCommands);
        EXPECT_EQ(caps.vqLine, c.vqLine);
        EXPECT_EQ(caps.vqFamily, c.vqFamily);
        EXPECT_EQ(caps.networkUnit, c.networkUnit);
        EXPECT_EQ(caps.spotMode, c.spotMode);
        EXPECT_EQ(caps.camera, c.camera);
    }
}

// The words and thresholds of the instrument's own auto-positioning: which "AP" command a unit
// takes, how its reply reads, and what the dispatch asks of the model text.
struct AutoPositioningCase {
    const char* model;
    int firmware;
    bool hasAp, whiteLines, shortens, lineCentres, extraValue, preview, returnsToWhite;
    int networkValues; // values of a network platform's "AP=" command
    double widthFactor;
    bool network, cameraDispatch, sensingUnitFamily, qmx;
};

TEST(ModelTable, InstrumentAutoPositioning)
{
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
        EXPECT_EQ(m::HasInstrumentAutoPositioning(c.firmware), c.hasAp);
        EXPECT_EQ(m::TakesWhiteApLines(c.model, c.firmware), c.whiteLines);
        EXPECT_EQ(m::ShortensApHeight(c.model, c.firmware), c.shortens);
        EXPECT_EQ(m::AnswersApLineCentres(c.model), c.lineCentres);
        EXPECT_EQ(m::ReadsApExtraValue(c.firmware), c.extraValue);
        EXPECT_EQ(m::FetchesApPreview(c.firmware), c.preview);
        EXPECT_EQ(m::ReturnsToWhiteAfterAp(c.firmware), c.returnsToWhite);
        EXPECT_EQ(m::NetworkApCommandValues(c.firmware), c.networkValues);
        EXPECT_DOUBLE_EQ(m::ApWidthFactor(c.firmware), c.widthFactor);
        EXPECT_EQ(m::IsNetworkPlatform(c.model), c.network);
        EXPECT_EQ(m::RunsCameraPositioning(c.model), c.cameraDispatch);
        EXPECT_EQ(m::IsVqFamily(c.model), c.sensingUnitFamily);
        EXPECT_EQ(m::IsQmx(c.model), c.qmx);
    }
}

} // namespace
