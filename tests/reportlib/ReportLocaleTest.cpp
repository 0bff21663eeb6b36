// The report run as a client calls it from its own locale: the same report in every locale, the
// client's locale untouched, and the report type a job without a template name carries.
#include "ReportFixture.h"
#include "kandrelvlt/kandrelvlt.h"
#include "vltcore/ToleranceFile.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <locale.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using tessora::test::VltFolder;

namespace {

// C and three locales with a decimal comma (Debian's locales-all provides them).
const char* const Locales[] = {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"};

std::vector<std::string> Received;
int collect(const char* text)
{
    Received.emplace_back(text);
    return 1;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The decimal separator printf uses in the calling thread right now.
std::string decimalSeparator()
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return std::string(1, text[1]);
}

// A VLT folder whose tolerance set, reference and measurement all hold numbers with decimals.
struct LocaleRun {
    explicit LocaleRun(const std::string& reportType, const std::string& templateKey = "")
    {
        vltcore::ToleranceRecord set = vltcore::ToleranceRecord::withThreshold(1000.0f);
        set.reportTypes = {reportType};
        set.colorDistanceFormula = 4;
        set.averageTotalError = 1.15f; // between the average ΔE2000 (1.1426) and its rounding
        set.maximumTotalError = 2.75f;
        vlt.write("Tolerances/Press.xml", vltcore::writeToleranceXml(set));
        std::string keys = tessora::test::vltJobKeys();
        keys.replace(keys.find("QUENVARI_VLT"), 12, reportType);
        job = vlt.xmlJob("job.xml", templateKey + keys + "<VLTMediaType>1</VLTMediaType>\n");
        measurement = vlt.folder + "/Measurements/Press-20240517140322P1";
        std::filesystem::copy_file(tessora::test::FixtureFolder + "measurement.cxf", measurement + ".cxf");
    }
    // Runs the report through the export; the report's bytes, empty when none was made.
    std::string report() const
    {
        std::filesystem::remove(measurement + ".xml");
        if (Zudiruv_Generate_Xml_VltReport(job.c_str(), measurement.c_str(), vlt.folder.c_str()) != 1)
            return {};
        return readAll(measurement + ".xml");
    }

    VltFolder vlt;
    std::string job;
    std::string measurement;
};

class ReportLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        Received.clear();
        Zudiruv_VLT_SetErrorHandler(collect);
    }
    void TearDown() override
    {
        Zudiruv_VLT_SetErrorHandler(nullptr);
        std::setlocale(LC_ALL, "C");
    }
};

} // namespace

TEST_F(ReportLocale, TheSameReportInEveryLocaleAndTheCallersLocaleStays)
{
    // Fixed rules and a checker: both read the same files and write the same numbers.
    for (const char* reportType : {"QUENVARI_VLT", "FOGRA_PSD_2022"}) {
        LocaleRun run(reportType);
        std::string inC;
        for (const char* locale : Locales) {
            SCOPED_TRACE(std::string(reportType) + " in " + locale);
            ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << "locales-all provides " << locale;
            const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
            const std::string separator = decimalSeparator();
            const std::string report = run.report();
            ASSERT_FALSE(report.empty());
            EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), numeric);
            EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE) << "the thread follows the process again";
            EXPECT_EQ(decimalSeparator(), separator);
            if (inC.empty())
                inC = report;
            EXPECT_EQ(report, inC);
        }
        // The reference's a* of 0.50 and the tolerance set's 2.75 read as such.
        EXPECT_NE(inC.find("<Ref_a>0.50</Ref_a>"), std::string::npos) << inC;
        if (std::string(reportType) == "QUENVARI_VLT") {
            EXPECT_NE(inC.find("<AverageTotal WithinTolerance=\"Passed\">1.14</AverageTotal>"), std::string::npos) << inC;
        }
    }
    EXPECT_TRUE(Received.empty()) << Received.front();
}

TEST_F(ReportLocale, ACallerThreadWithItsOwnLocaleGetsItBack)
{
    LocaleRun run("QUENVARI_VLT");
    const std::string inC = run.report();
    const locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(german, static_cast<locale_t>(nullptr));
    uselocale(german);
    const std::string report = run.report();
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), german);
    EXPECT_EQ(decimalSeparator(), ",");
    uselocale(LC_GLOBAL_LOCALE);
    freelocale(german);
    EXPECT_EQ(report, inC);
}

TEST_F(ReportLocale, AnEmptyTemplateNameFallsBackToTheReportType)
{
    struct Row {
        const char* templateKey;
        const char* reportType;
        const char* shown;
        int decimals;
        bool checker; // the FOGRA PSD 2022 elements come from a checker
    };
    const Row rows[] = {
        {"<VLTReportTemplate></VLTReportTemplate>\n", "FOGRA_PSD", "FOGRA_PSD", 1, false},
        {"<VLTReportTemplate/>\n", "FOGRA_PSD_2022", "FOGRA_PSD_2022", 1, true},
        {"<VLTReportTemplate></VLTReportTemplate>\n", "QUENVARI_VLT", "QUENVARI_VLT", 2, false},
        {"<VLTReportTemplate>FOGRA_PSD_2022</VLTReportTemplate>\n", "QUENVARI_VLT", "FOGRA_PSD_2022", 1, true},
        {"", "FOGRA_PSD", "FOGRA_PSD", 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.templateKey) + row.reportType);
        LocaleRun run(row.reportType, row.templateKey);
        const std::string report = run.report();
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(report.c_str(), report.size()), tinyxml2::XML_SUCCESS);
        const tinyxml2::XMLElement* root = document.RootElement();
        ASSERT_NE(root->FirstChildElement("ReportType")->GetText(), nullptr);
        EXPECT_STREQ(root->FirstChildElement("ReportType")->GetText(), row.shown);
        const std::regex decimals(row.decimals == 1 ? "\\d+\\.\\d" : "\\d+\\.\\d\\d");
        for (const char* criterion : {"AverageTotal", "MaximumTotal"})
            EXPECT_TRUE(std::regex_match(root->FirstChildElement(criterion)->GetText(), decimals)) << criterion;
        int calculated = 0, fogra = 0;
        for (const auto* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (std::string(e->Name()).rfind("FograPSD2022-", 0) != 0)
                continue;
            ++fogra;
            calculated += std::string(e->Attribute("WithinTolerance")) != "Not calculated";
        }
        EXPECT_EQ(fogra, 22);
        if (row.checker)
            EXPECT_GT(calculated, 0);
        else
            EXPECT_EQ(calculated, 0);
    }
}
