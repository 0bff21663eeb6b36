// The QC report template parser over a test owner that provides the QC report step's interface,
// and the template's field names answered from it.
#include "jobs/Job.h"
#include "reports/GPDFTemplateParser.h"
#include "reports/QcReportFields.h"
#include "reports/QcReportSource.h"
#include "reports/ToleranceSettings.h"

#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <semaphore>
#include <thread>

namespace {

// The QC report step as the parser sees it; every getter answers from fields the test sets.
class TestOwner : public QObject, public QcReportSource {
public:
    // Starts with a job on which a fill runs to its end, so a test removes or changes just the
    // value it is about, before the fill.
    TestOwner()
        : job(QStringLiteral("/tmp"))
    {
        job.setValue("VLTPrinter", "Printer A");
        job.setValue("VLTMedia", "Gloss");
        job.setValue("VLTReferenceFile", "VLTReferences/Offset_2024.txt");
        job.setValue("VLTSettingsFile", "Tolerances/Press.xml");
        job.setValue("VLTMediaType", "1");
        // The record has to be in place before the next line copies a name into it.
        job.setTarget(Job::allocateTarget());
        std::strcpy(job.target->Reference_File_Name, "References/Strip_A.ref");
    }

    // Clearing hasJob or hasSettings makes the matching getter return null, which is how a test
    // takes the job or the tolerance set away.
    const Job* currentJob() const override { return hasJob ? &job : nullptr; }
    const ToleranceSettings* currentToleranceSettings() const override { return hasSettings ? &settings : nullptr; }
    int overallVerdict() const override { return verdict; }
    int patchCount() const override { return patches; }
    QString measurementCondition() const override { return QStringLiteral("M1"); }
    QString getMeasurementDate(bool& ok) override { ok = true; return QStringLiteral("2024-05-17"); }
    QString getMeasurementTime(bool& ok) override { ok = true; return QStringLiteral("14.03"); }
    // The text comes back even when the device is unknown, so the parser can learn of the failure
    // from ok alone.
    QString getMeasurementDevice(bool& ok) override { ok = deviceKnown; return QStringLiteral("QMX 1600"); }
    QString getMeasurementName(bool& ok) override { ok = true; return QStringLiteral("Press-20240517140322"); }
    // The value carries its id, so a mixed-up criterion shows at once: id 43 gives "43.50". Id 7
    // is the exception with "-1.00", which the field lookup must turn into "-".
    QString getErrorValue(int id) override
    {
        // With hold set, the fill parks at criterion 20: it first signals that it has arrived,
        // then blocks until the test releases it. This gives the abort test a known point in the
        // middle of the fill.
        if (id == 20 && hold) {
            inErrorValue.release();
            release.acquire();
        }
        return id == 7 ? QStringLiteral("-1.00") : QString::number(id) + QStringLiteral(".50");
    }
    QString getToleranceValue(ToleranceText which, int id) override
    {
        // Odd ids are RED and even ones GREEN, so neighbouring criteria differ; other requests get
        // the id as a limit, such as "< 41.00" for 41.
        return which == ToleranceText::Status ? (id % 2 ? QStringLiteral("RED") : QStringLiteral("GREEN"))
                                              : QStringLiteral("< %1.00").arg(id);
    }
    QString getPatchValue(int patch, int column) override
    {
        // Column 9 is the status column. Only patch 0 is YELLOW there, so a picture shows whether
        // it was looked up by the right patch; the other columns spell out their position, "p4c8"
        // for patch 4, column 8.
        if (column == 9)
            return patch == 0 ? QStringLiteral("YELLOW") : QStringLiteral("GREEN");
        return QStringLiteral("p%1c%2").arg(patch).arg(column);
    }

    Job job;
    ToleranceSettings settings;
    bool hasJob = true;
    bool hasSettings = true;
    bool deviceKnown = true;
    int verdict = 1;
    int patches = 5;
    bool hold = false;
    // Both semaphores start at 0, so an acquire blocks until the other thread has released.
    std::binary_semaphore inErrorValue{0};
    std::binary_semaphore release{0};
};

QString tag(const GPDFTemplateParser& parser, const char* name)
{
    // A missing key also reads as an empty string here, so an empty result alone does not prove
    // that the tag is in the map.
    return parser.tagValues().value(QString::fromLatin1(name));
}

// Keeps an owner and its parser together. The owner is declared first and therefore destroyed
// last, so the parser's pointer to it stays valid for the parser's whole life.
struct Filled {
    std::unique_ptr<TestOwner> owner = std::make_unique<TestOwner>();
    std::unique_ptr<GPDFTemplateParser> parser;
    // Makes a new parser on each call and resets the tags before filling them. Changes to the
    // owner have to come before this call, since the fill reads them.
    void fill()
    {
        parser = std::make_unique<GPDFTemplateParser>(owner.get());
        parser->resetTagValues();
        parser->fillTagValues();
    }
};

} // namespace

// Pins tags to their positions because the fill works in list order; inserting or moving one
// shifts the indexes here. Index 22 is the 23rd tag, which matches the 23 entries that tagValues()
// holds in the stop test.
TEST(QcTemplateParser, TheTagsInFillOrder)
{
    const auto& tags = GPDFTemplateParser::tagList();
    EXPECT_EQ(tags.front().name, "$TAG_PRINTER_NAME");
    EXPECT_EQ(tags[13].name, "$TAG_TESSORA");
    EXPECT_EQ(tags[22].name, "$TAG_IMAGE2");
    EXPECT_EQ(tags.back().name, "$TAG_PATCH_");
}

TEST(QcTemplateParser, AFullFill)
{
    Filled f;
    f.fill();
    const GPDFTemplateParser& p = *f.parser;
    ASSERT_TRUE(p.succeeded());
    EXPECT_EQ(tag(p, "$TAG_PRINTER_NAME"), "Printer A");
    // The stored values have a folder in front, "VLTReferences/Offset_2024.txt" and
    // "Tolerances/Press.xml"; only the file name may reach the report.
    EXPECT_EQ(tag(p, "$TAG_REFERENCE"), "Offset_2024.txt");
    EXPECT_EQ(tag(p, "$TAG_TOLERANCE"), "Press.xml");
    EXPECT_EQ(tag(p, "$TAG_CONTROL_STRIP"), "Strip_A");
    EXPECT_EQ(tag(p, "$TAG_EVALUATION"), "Media Absolute");
    EXPECT_EQ(tag(p, "$TAG_IMAGE_GLOBAL_PASSED"), "GREEN");
    EXPECT_EQ(tag(p, "$TAG_NUM_PATCHES"), "5");
    EXPECT_EQ(tag(p, "$TAG_TESSORA"), "4.7.19");
    EXPECT_EQ(tag(p, "$TAG_BACKING"), "White Backing");
    EXPECT_EQ(tag(p, "$TAG_MEAS_CONDITION"), "M1");
    EXPECT_EQ(tag(p, "$TAG_IMAGE2"), "VLT%20Re2.GIF") << "the test tags stay filled";

    // The owner would answer for ids 11 and 14 too, so their absence is the parser's doing. These
    // two account for the gap between 42 error values and 44 statuses.
    EXPECT_FALSE(p.errorValues().contains(11));
    EXPECT_FALSE(p.errorValues().contains(14));
    EXPECT_EQ(p.errorValues().size(), 42);
    // Asked separately, the owner would say GREEN and "< 10.00" for 10 but RED and "< 11.00" for
    // 11. Equal entries therefore show that both criteria share one answer.
    EXPECT_EQ(p.toleranceStatus().value(11), p.toleranceStatus().value(10));
    EXPECT_EQ(p.toleranceLimits().value(11), p.toleranceLimits().value(10));
    EXPECT_EQ(p.toleranceStatus().size(), 44);
}

// A missing required value ends the fill, and later tags keep the empty text from the reset.
// Without media, for example, the printer name stays but the date is never reached. The reference
// file is not required: without it the fill goes on and succeeds.
TEST(QcTemplateParser, WhereTheFillStops)
{
    struct Case {
        const char* what;
        // Applied to a fresh owner before the parser exists, so no row sees the change of another.
        std::function<void(TestOwner&)> change;
        bool succeeded;
        const char* lastFilledTag; // keeps its text; the next plain tag stays empty
        const char* firstEmptyTag;
    } cases[] = {
        {"no job", [](TestOwner& o) { o.hasJob = false; }, false, nullptr, "$TAG_PRINTER_NAME"},
        {"no printer", [](TestOwner& o) { o.job.removeValue("VLTPrinter"); }, false, nullptr, "$TAG_MEDIA_NAME"},
        {"no media", [](TestOwner& o) { o.job.removeValue("VLTMedia"); }, false, "$TAG_PRINTER_NAME", "$TAG_DATE"},
        {"no device", [](TestOwner& o) { o.deviceKnown = false; }, false, "$TAG_TIME", "$TAG_REFERENCE"},
        {"no reference goes on", [](TestOwner& o) { o.job.removeValue("VLTReferenceFile"); }, true, "$TAG_MEASUREMENT", nullptr},
        {"no tolerance set", [](TestOwner& o) { o.hasSettings = false; }, false, "$TAG_TOLERANCE", "$TAG_CONTROL_STRIP"},
        {"no target record", [](TestOwner& o) { o.job.setTarget(nullptr); }, false, "$TAG_COLOR_DISTANCE_FORMULA", "$TAG_IMAGE_GLOBAL_PASSED"},
    };
    for (const Case& c : cases) {
        Filled f;
        c.change(*f.owner);
        f.fill();
        EXPECT_EQ(f.parser->succeeded(), c.succeeded) << c.what;
        // A null tag means there is nothing to check on that side: without a job or printer no
        // earlier tag was filled, and without a reference the fill does not stop.
        if (c.lastFilledTag) {
            EXPECT_FALSE(tag(*f.parser, c.lastFilledTag).isEmpty()) << c.what;
        }
        if (c.firstEmptyTag) {
            EXPECT_TRUE(tag(*f.parser, c.firstEmptyTag).isEmpty()) << c.what;
        }
        // However early the fill stops, the keys stay in the map; this tells an empty tag from a
        // missing one.
        EXPECT_EQ(f.parser->tagValues().size(), 23) << c.what;
    }
}

TEST(QcTemplateParser, AnOwnerWithoutTheInterfaceFailsAtTheFirstTag)
{
    // A plain QObject does not implement QcReportSource, so the parser has to notice that at run
    // time and end without success.
    QObject stranger;
    GPDFTemplateParser parser(&stranger);
    parser.resetTagValues();
    parser.fillTagValues();
    EXPECT_FALSE(parser.succeeded());
    for (const QString& value : parser.tagValues())
        EXPECT_TRUE(value.isEmpty());
}

TEST(QcTemplateParser, MediaTypesFormulasAndShortening)
{
    // Only 1 and 2 have a meaning of their own; another number, text that is no number and an
    // empty value all read as undefined.
    const std::pair<const char*, const char*> media[] = {
        {"1", "Media Absolute"}, {"2", "Media Relative"}, {"3", "Media Undefined"}, {"abc", "Media Undefined"}, {"", "Media Undefined"}};
    for (const auto& [type, text] : media) {
        Filled f;
        f.owner->job.setValue("VLTMediaType", type);
        f.fill();
        EXPECT_EQ(tag(*f.parser, "$TAG_EVALUATION"), text) << type;
    }
    // One code feeds two tags, the full formula name and a short suffix. Codes 0 and 1 have a name
    // but no suffix, and the unknown code 9 empties both without failing the fill.
    const std::tuple<int, const char*, const char*> formulas[] = {
        {0, "Delta E", ""}, {1, "Delta E CMC1", ""}, {3, "Delta E 94", "94"}, {4, "Delta E 2000", "00"}, {9, "", ""}};
    for (const auto& [code, text, suffix] : formulas) {
        Filled f;
        f.owner->settings.colorDistanceFormula = code;
        f.fill();
        EXPECT_TRUE(f.parser->succeeded()) << code;
        EXPECT_EQ(tag(*f.parser, "$TAG_COLOR_DISTANCE_FORMULA"), text) << code;
        EXPECT_EQ(tag(*f.parser, "$TAG_DELTA_E_FORMULA"), suffix) << code;
    }
    // The folder word goes only when it stands at the start: "VLTReferences/x.ref" also contains
    // "References/" and yet loses just its ".ref".
    const std::tuple<const char*, const char*, const char*> strips[] = {
        {"References/Strip_A.ref", "Strip_A", "the folder word and .ref go"},
        {"Strip_A.REF", "Strip_A.REF", "the suffix compares exactly"},
        {"ref", "ref", "shorter than four characters"},
        {"VLTReferences/x.ref", "VLTReferences/x", "another folder word stays"}};
    for (const auto& [stored, shown, why] : strips) {
        Filled f;
        std::strcpy(f.owner->job.target->Reference_File_Name, stored);
        f.fill();
        EXPECT_EQ(tag(*f.parser, "$TAG_CONTROL_STRIP"), shown) << why;
    }
}

TEST(QcTemplateParser, PatchColumnsHoldOneSetOfRows)
{
    Filled f;
    f.fill();
    // Fills the same parser again with no reset between, so rows left from the first run would
    // show as ten instead of five.
    f.parser->fillTagValues();
    ASSERT_TRUE(f.parser->succeeded());
    for (const QStringList& column : f.parser->patchColumns())
        EXPECT_EQ(column.size(), 5) << "a second fill does not double the rows";
    // Indexed by column, then row, the reverse of the owner's getPatchValue(patch, column).
    EXPECT_EQ(f.parser->patchColumns()[8][4], "p4c8");

    Filled none;
    // Zero patches is a valid measurement: the fill succeeds, the count reads "0" and the columns
    // stay empty.
    none.owner->patches = 0;
    none.fill();
    EXPECT_TRUE(none.parser->succeeded());
    EXPECT_EQ(tag(*none.parser, "$TAG_NUM_PATCHES"), "0");
    EXPECT_TRUE(none.parser->patchColumns()[0].isEmpty());
}

TEST(QcTemplateParser, AnAbortFromAnotherThreadStopsBeforeTheNextStep)
{
    Filled f;
    // Set before the filler thread starts, because hold is a plain bool that this thread then
    // reads.
    f.owner->hold = true;
    f.parser = std::make_unique<GPDFTemplateParser>(f.owner.get());
    f.parser->resetTagValues();
    std::thread filler([&] { f.parser->fillTagValues(); });
    // Once this returns, the filler is known to be inside getErrorValue(20), so finished() has to
    // be false.
    ASSERT_TRUE(f.owner->inErrorValue.try_acquire_for(std::chrono::seconds(10)));
    EXPECT_FALSE(f.parser->finished());

    // The owner's destructor: ask to stop, wait for the end. It may return only after the held
    // getter has ended.
    std::atomic<bool> waited{false};
    // The async policy gives the waiter its own thread at once; a deferred task would not start
    // until asked for its result, and the timed wait would prove nothing.
    auto waiter = std::async(std::launch::async, [&] {
        f.parser->abortAndWait();
        waited = true;
    });
    // The getter is still held, so abortAndWait() must still be blocked after 50 ms.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_FALSE(waited);
    // Lets the held getter return; the parser must then see the abort before it asks for the next
    // criterion.
    f.owner->release.release();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    filler.join();

    // Finished and succeeded are separate answers: an aborted fill has ended, but its values must
    // not be used.
    EXPECT_TRUE(f.parser->finished());
    EXPECT_FALSE(f.parser->succeeded()) << "no report from partial values";
    // Criterion 21 would follow the held 20. Statuses and patch columns are filled after the error
    // values, so they must be empty as well.
    EXPECT_FALSE(f.parser->errorValues().contains(21)) << "no later criterion";
    EXPECT_TRUE(f.parser->toleranceStatus().isEmpty()) << "no later tag";
    EXPECT_TRUE(f.parser->patchColumns()[0].isEmpty());
}

TEST(QcReportFieldNames, EveryNameAnswersFromItsMapAndId)
{
    Filled f;
    f.fill();
    const GPDFTemplateParser& p = *f.parser;
    using Kind = QcReportFieldAnswer::Kind;

    // One field name with the answer expected for it; id is -1 where no single criterion stands
    // behind the name.
    struct Case {
        const char* name;
        Kind kind;
        const char* text;
        int id;
    } cases[] = {
        {"Printer", Kind::Text, "Printer A", -1},
        {"DateTime", Kind::Text, "2024-05-17/14.03", -1},
        {"ControlStrip", Kind::Text, "Strip_A", -1},
        {"TAG_DELTA_E_FORMULA2", Kind::Text, "00", -1},
        {"TAG_ERROR_AVERAGE_TOTAL", Kind::Text, "0.50", 0},
        {"TAG_ERROR_AVERAGE_TOTAL_REL", Kind::Text, "-", 7},
        {"TAG_ERROR_MR_BLACKPOINT", Kind::Text, "43.50", 43},
        {"TAG_TOL_MR_GRAYSCALE_E_TOL_MAX_CH", Kind::Text, "< 41.00", 41},
        {"TAG_TOL_MA_PAPERWHITE_E00", Kind::Text, "< 34.00", 34},
        {"TAG_TOL_IMG_MAX_PRIM", Kind::CriterionPicture, "", 5},
        {"TAG_TOL_IMG_GAMUT_CHECK", Kind::CriterionPicture, "", 11},
        {"TAG_TOL_IMG_MR_GRAYSCALE_E_TOL_IMG_MAX_CH", Kind::CriterionPicture, "", 41},
        {"TAG_IMAGE_GLOBAL_PASSED", Kind::GlobalPicture, "", -1},
        {"TAG_PATCH_COUNTER_NAME", Kind::Text, "p1c0", -1},
        {"RTAG_PATCH_COUNTER_DELTAE", Kind::Text, "p4c8", -1}, // five patches: three rows
        {"TAG_PATCH_COUNTER_COLOR", Kind::Swatch, "p1c1", -1},
        {"tag_error_average_total", Kind::Unknown, "", -1},
        {"Unknown", Kind::Unknown, "", -1},
    };
    for (const Case& c : cases) {
        // Row 1 is passed for every name but matters to the patch fields alone. Five patches make
        // three rows, the left half showing patch 1 and the right half patch 1 + 3 = 4, hence
        // "p1c0" and "p4c8".
        const QcReportFieldAnswer answer = answerQcReportField(p, QString::fromLatin1(c.name), 1);
        EXPECT_EQ(answer.kind, c.kind) << c.name;
        EXPECT_EQ(answer.text, QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(answer.criterionId, c.id) << c.name;
    }

    // Pictures name the status behind them.
    EXPECT_EQ(answerQcReportField(p, "TAG_TOL_IMG_MAX_PRIM").status, "RED");
    EXPECT_EQ(answerQcReportField(p, "TAG_TOL_IMG_MAX_PRIM").picture(), "ImagePatchRed.png");
    // Criterion 11 shows the status of 10, GREEN, although the owner's own answer for 11 is RED.
    EXPECT_EQ(answerQcReportField(p, "TAG_TOL_IMG_GAMUT_CHECK").status, p.toleranceStatus().value(10));
    EXPECT_EQ(answerQcReportField(p, "TAG_IMAGE_GLOBAL_PASSED").picture(), "ImageGlobalPassed.png");
    // Row 0 holds patch 0 on the left, the YELLOW one, and patch 0 + 3 = 3 on the right, which is
    // GREEN.
    EXPECT_EQ(answerQcReportField(p, "TAG_PATCH_COUNTER_IMAGE", 0).picture(), "ImagePatchYellow.png");
    EXPECT_EQ(answerQcReportField(p, "RTAG_PATCH_COUNTER_IMAGE", 0).picture(), "ImagePatchGreen.png");
    // An odd count: the last patch is in the table, the right half ends empty.
    EXPECT_EQ(answerQcReportField(p, "TAG_PATCH_COUNTER_NAME", 2).text, "p2c0");
    // The right half of row 2 would need patch 2 + 3 = 5, one past the last index 4.
    EXPECT_TRUE(answerQcReportField(p, "RTAG_PATCH_COUNTER_NAME", 2).text.isEmpty());
    // Patch 3 exists but belongs to the right half of row 0, so a left field in row 3 must not
    // show it.
    EXPECT_TRUE(answerQcReportField(p, "TAG_PATCH_COUNTER_NAME", 3).text.isEmpty()) << "beyond the row count";
}
