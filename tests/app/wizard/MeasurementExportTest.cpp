// The wizards' measurement export: the merged profiling file and its copy read back by Little CMS,
// the process-colour lines, the text files the job keeps, and the CxF3 document checked against
// the published schema and counted by a namespace-aware reader.
#include "../LibraryHome.h"
#include "TestWizard.h"

#include "wizard/ChartWizard.h"
#include "wizard/MeasurementCxfDocument.h"
#include "wizard/MeasuringTargetExport.h"

#include "evaluation/TargetUtil.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"

#include "kandrel/target.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstring>
#include <memory>

// The measure-target page as the export writer sees it: its measuring record, and the text
// export through the job's layout and the program's export layouts.
class GStepMeasureTarget : public GBaseStep, public MeasuringTargetExport {
public:
    explicit GStepMeasureTarget(GBaseWizard* wizard) : GBaseStep(QStringLiteral("Measure"), wizard) {}
    StepKind stepKind() const override { return StepKind::MeasureTarget; }
    void enterStep() override {}
    // Leaving the page counts as accepting it; no check of the record stands in the way.
    void leaveStep() override { accepted = true; }
    // The record is handed out as it stands and stays the fixture's: the page holds only the
    // pointer, which is null until the fixture sets it.
    ZudiruvTarget* measuringRecord() override { return record; }
    bool nameTextExport(const QString&, const QString&, const QString&) override { return true; }
    // Goes through the same text export as the default files, with the last flag false. The
    // shortfall argument is left unwritten, so a caller learns success or failure from the result
    // alone.
    bool saveMeasurementFile(const QString& folder, const QString& baseName, const QString& extension,
                             std::optional<LayoutShortfall>* = nullptr) override
    {
        return saveTextExport({folder, baseName, extension, false});
    }
    // The extension is fixed to txt here, and the caller's wish for a Lab file travels as the last
    // flag of the names. That is how the merge can ask for Lab values without a change to Save_Lab
    // in the record.
    bool saveDefaultLayoutFiles(const QString& folder, const QString& baseName, DefaultLayoutFiles files) override
    {
        return saveTextExport({folder, baseName, QStringLiteral("txt"), files.lab});
    }
    bool saveTextExport(const TargetUtil::MeasurementExport& names)
    {
        // Counted before the writing, so a failed export counts as well. The tests use the number
        // to see how often one export run asks for text.
        ++textExports;
        // A copy of the layout name at this moment. The record's own field can be looked at only
        // after the run, when a layout switched for the export and put back again would no longer
        // show.
        layoutAtExport = QString::fromLatin1(record->File_Format);
        return TargetUtil::saveExports(names, record, Utils::ChartKind);
    }
    bool saveMeasurementBinary(const QString& folder, const QString& baseName, const QString& extension,
                               QString* cause = nullptr) override
    {
        return TargetUtil::saveMeasurement(folder, baseName, extension, record, cause);
    }

    // Not owned. It has to be set before any text export, for saveTextExport reads the layout name
    // through it without a null test.
    ZudiruvTarget* record = nullptr;
    int textExports = 0;
    QString layoutAtExport;
};

namespace {

class ExportWizard : public GBaseWizard {
public:
    // The steps are made in this body and not by the base constructor: while the base is being
    // built, a virtual call does not reach the createSteps below. By now withMeasurePage_ and the
    // null default of measurePage are set too, so the page pointer stored by createSteps stays.
    ExportWizard(QWidget* mainWindow, bool withMeasurePage)
        : GBaseWizard(mainWindow, QStringLiteral("Export wizard")), withMeasurePage_(withMeasurePage)
    {
        createSteps(false);
    }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}
    GStepMeasureTarget* measurePage = nullptr;

protected:
    void createSteps(bool) override
    {
        addStep(new DummyStep(QStringLiteral("Jobs"), this), AllModes);
        // Without the page measurePage stays null, which gives the test of an export with nothing
        // to do its wizard without a measuring page.
        if (withMeasurePage_)
            addStep(measurePage = new GStepMeasureTarget(this), AllModes);
        addStep(new FinalDummyStep(QStringLiteral("Finalize"), this), AllModes);
    }

private:
    bool withMeasurePage_;
};

struct ExportCase {
    QString folder;
    QString measurement; // folder/base.bin
};

// Gives each test a wizard with a job, a filled measuring record, that record stored as a binary
// file, and a reference chart on disk. A test changes one of these and then calls runExport.
// Message boxes are collected in boxes instead of being shown, and the clock stands still.
class MeasurementExportTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        window = std::make_unique<TestMainWindow>();
        wizard = new ExportWizard(window.get(), true);
        // The same kind, 3, picks the references folder in writeReference, so the press.txt
        // written there is the one the job's relative reference name leads to.
        wizard->jobKind = 3;
        wizard->job = new Job(Utils::GetChartFolder() + QStringLiteral("/Template"));
        // Has to come before the next line, which takes the job's target.
        wizard->job->createDefaultTarget();
        job = wizard->job->target;
        // All optional files are off, so a text file that is left after an export shows that the
        // export did not clean up. A test that wants the Lab file kept sets Save_Lab to 1.
        job->Save_Lab = 0;
        job->Save_Spectral = 0;
        job->Save_XYZ = 0;
        job->Save_Density = 0;
        job->Save_CxF = 0;
        std::strcpy(job->Reference_File_Name, "References/press.txt");

        ASSERT_EQ(Zudiruv_ParseFile(&measuring, nullptr), 1);
        // The size is set between parsing and initialising, and fillPatches follows only after
        // Zudiruv_InitTarget, since it writes into Row_Table.
        measuring.Patches_X = 10;
        measuring.Patches_Y = 5;
        measuring.Number_of_Pages = 3;
        // The three pages have 10 x 5 x 3 = 150 places, but only 120 are patches: page 3 uses its
        // first two rows, and its other 30 places are spare. The spare places get values too, so
        // an export that ran over the grid and not up to this number would show as 150 rows or
        // objects.
        measuring.Number_of_Patches = 120;
        ASSERT_EQ(Zudiruv_InitTarget(&measuring), 1);
        fillPatches(0.0);
        std::strcpy(measuring.Reference_File_Name, "References/press.txt");
        std::strcpy(measuring.File_Format, "QUENVARI - Horizontal (default)");
        // The quotes and the line end belong to the test: the document's ORIGINATOR comment is
        // expected without them.
        std::strcpy(measuring.Originator_Line, "ORIGINATOR\t\"Quenvari Tessora\"\r\n");
        std::strcpy(measuring.Instrument_Info, "Zudiruv QMX");
        wizard->measurePage->record = &measuring;

        folder = baseFolder() + QStringLiteral("/Chart/Measurements");
        ASSERT_TRUE(QDir().mkpath(folder));
        measurement = folder + QStringLiteral("/Press-2026.bin");
        // The export is given the path of a stored file, so the record has to be on disk before
        // the first runExport. Its base name, Press-2026, differs from the export name, Press
        // proof, which lets the tests tell which output takes its name from which.
        ASSERT_TRUE(TargetUtil::saveMeasurement(folder, QStringLiteral("Press-2026"), QStringLiteral("bin"), &measuring));
        writeReference(true);
        // The answerer keeps a pointer to this fixture, so TearDown has to remove it before the
        // fixture goes. Each box is answered with Ok at once, and its text is kept for the test to
        // check.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            return QMessageBox::Ok;
        });
        // A fixed time keeps the current date out of the results.
        ChartWizard::setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(14, 0), Qt::UTC); });
    }
    void TearDown() override
    {
        PromptService::setAnswerer({});
        ChartWizard::setClock({});
        // The fixture deletes the job itself. The wizard's pointer is cleared before the wizard is
        // deleted, so that it does not hold a deleted job while it is torn down.
        delete wizard->job;
        wizard->job = nullptr;
        delete wizard;
        // Comes after the wizard, whose measuring page points at this record. The record itself is
        // a member, so only what the library allocated for it is given back here.
        Zudiruv_FreeTarget(&measuring);
    }

    // Writes values that follow from the patch's place, so that a test can work out what a merged
    // row must hold. The shift raises only L, by the same amount in each patch, which gives a
    // second measurement that differs from the first.
    void fillPatches(double shift)
    {
        for (int page = 0; page < 3; ++page)
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 10; ++c) {
                    // Row_Table runs on through the pages with 5 rows to each: row 2 of page 1
                    // (both from 0) is table row 7.
                    ZudiruvData& p = measuring.Row_Table[r + 5 * page][c];
                    // The patch's number in reading order, from 0. Page 1, row 2, column 3 gives
                    // 50 + 20 + 3 = 73, so L is 20 + 36.5 = 56.5, a is 73 % 7 = 3 and b is -(73 %
                    // 5) = -3. The merge check relies on L rising by 0.5 from row to row.
                    const int n = page * 50 + r * 10 + c;
                    p.Lab_L = 20 + n * 0.5 + shift;
                    p.Lab_a = n % 7;
                    p.Lab_b = -(n % 5);
                    for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                        p.Spectrum[k] = 0.01 * (n % 90) + 0.001 * k;
                }
    }

    // A CMYK reference of 150 rows; with channels, two spot colours and their channel information.
    void writeReference(bool withSpots)
    {
        const QString references = Utils::GetReferencesFolder(3);
        QByteArray text = "CGATS.17\n";
        // The first word of each ChannelInfo text is the colour name that the tests look for later
        // in the PROCESSCOLOR_ID lines.
        if (withSpots)
            text += "ChannelInfo0 \"Cyan,Lab,55 -37 -50 \"\nChannelInfo1 \"Magenta,Lab,48 74 -3 \"\n"
                    "ChannelInfo2 \"Yellow,Lab,89 -5 93 \"\nChannelInfo3 \"Black,Lab,16 0 0 \"\n"
                    "ChannelInfo4 \"Orange,Lab,62.5 45.3 60.1 \"\nChannelInfo5 \"Green,Lab,60 -60 30 \"\n";
        // The field count includes the id and the name: 2 + 6 channels = 8, or 2 + 4 = 6.
        text += withSpots ? "NUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_NAME\t6CLR_1\t6CLR_2\t6CLR_3\t6CLR_4\t6CLR_5\t6CLR_6\n"
                          : "NUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n";
        text += "END_DATA_FORMAT\nNUMBER_OF_SETS 150\nBEGIN_DATA\n";
        // 150 rows for 120 measured patches: the merged file must end at row 120, while the
        // document lists all 150 as reference objects.
        for (int i = 1; i <= 150; ++i) {
            // Row 7 with spot colours reads 7, P7, 7, 10, 20, 30, 40, 7, separated by tabs. The
            // test with a word in place of a number searches for exactly this text, so a change
            // here has to be made there as well.
            text += QByteArray::number(i) + "\tP" + QByteArray::number(i) + '\t' + QByteArray::number(i % 101) + "\t10\t20\t30";
            if (withSpots)
                text += "\t40\t" + QByteArray::number(i % 50);
            text += '\n';
        }
        text += "END_DATA\n";
        // Truncate lets a test write another reference over the one from SetUp.
        QFile file(references + QStringLiteral("/press.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // The export fails with one box that says which measurement is kept, which files are missing,
    // and why; the box's text.
    QString failedExportBox()
    {
        // Starts as false, so that the true expected below can only come from the export.
        bool failed = false;
        EXPECT_FALSE(runExport(&failed));
        EXPECT_TRUE(failed);
        // The list is not cleared here, so a test that calls this more than once has to empty
        // boxes between the calls.
        EXPECT_EQ(boxes.size(), 1);
        // value() gives an empty text when no box came, so the checks below fail with a message
        // where an index would run past the list.
        const QString box = boxes.value(0);
        EXPECT_TRUE(box.startsWith(QStringLiteral("The measurement %1 is stored, but %2/Press proof.cie, ").arg(measurement, folder)))
            << box.toStdString();
        return box;
    }

    // Two results have to be read together: true means the files were written; false with failed
    // set means the export was tried and went wrong; false with failed cleared means there was
    // nothing to export.
    bool runExport(bool* failed)
    {
        return ChartWizard::saveCIEFile(wizard, QStringLiteral("Press proof"), measurement, QStringLiteral("txt"), failed);
    }

    // Has the file read by a separate program and returns what it printed. A file it cannot read
    // shows as an exit code other than 0, reported with the path and the program's own message.
    static QString it8dump(const QString& path)
    {
        QProcess p;
        p.start(QStringLiteral(IT8DUMP_PATH), {path});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << path.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromLatin1(p.readAllStandardOutput());
    }
    // A file that cannot be opened gives the same empty result as an empty file.
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The arguments reach the script as sys.argv[1] onward. The output is trimmed, so a result can
    // be compared without the line end that print adds.
    static QString python(const QString& script, const QStringList& arguments)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    // xmllint leaves with 0 only when the document fits the schema, and its error text goes into
    // the test's message.
    static void expectValidCxf(const QString& path)
    {
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                               QStringLiteral(CXF3_SCHEMA), path});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    std::unique_ptr<TestMainWindow> window;
    ExportWizard* wizard = nullptr;
    // The target inside wizard->job, kept here for short access; it is not deleted on its own.
    ZudiruvTarget* job = nullptr;
    ZudiruvTarget measuring{};
    // measurement is the full path that runExport passes on. A test may point it at another stored
    // file.
    QString folder, measurement;
    QStringList boxes;
};

// Summary of a document: object count of the measurement condition, values per spectrum, the
// first reference Id, the illumination and the (page, Column, Row) tags of the first two objects.
const char* SummaryScript = R"(
import sys, xml.etree.ElementTree as ET
ns = {'cc': 'http://colorexchangeformat.com/CxF3-core'}
root = ET.parse(sys.argv[1]).getroot()
objs = root.findall('./cc:Resources/cc:ObjectCollection/cc:Object', ns)
meas = [o for o in objs if o.get('ObjectType') == sys.argv[2]]
refs = [o for o in objs if o.get('ObjectType') == 'Target']
counts = {len(o.find('cc:ColorValues/cc:ReflectanceSpectrum', ns).text.split()) for o in meas}
ill = root.find('.//cc:DeviceIllumination', ns).text
def loc(o):
    t = {x.get('Name'): x.get('Value') for x in o.findall("cc:TagCollection[@Name='Location']/cc:Tag", ns)}
    return t['Page'] + '/' + t['Column'] + '/' + t['Row']
print(len(meas), sorted(counts), refs[0].get('Id') if refs else '-', len(refs), ill, loc(meas[0]), loc(meas[1]), meas[-1].get('Id'))
)";

} // namespace

TEST_F(MeasurementExportTest, OnePassWritesTheProfilingFilesAndTheDocument)
{
    // Starts as true, so the check below proves that a successful export clears it.
    bool failed = true;
    ASSERT_TRUE(runExport(&failed));
    EXPECT_FALSE(failed);
    // One run asks the page for text a single time: the merge's Lab export is not followed by a
    // second one.
    EXPECT_EQ(wizard->measurePage->textExports, 1);
    EXPECT_EQ(wizard->measurePage->layoutAtExport, QStringLiteral("QUENVARI - Horizontal (default)"));
    const QString cie = folder + QStringLiteral("/Press proof.cie");
    const QString cieText = folder + QStringLiteral("/Press proof.CIE.txt");
    // Both the .cie file and its text copy have to be readable for Little CMS, with the
    // PROCESSCOLOR_ID lines already put into the header.
    for (const QString& path : {cie, cieText})
        EXPECT_TRUE(it8dump(path).contains(QStringLiteral("sets "))) << contents(path).left(3000).toStdString();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Press-2026.mxf")));
    // "Save_Lab" 0: the text export made for the merge is gone, so is the merge's own file.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Press-2026.lab.txt")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Press-2026.dfp")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Press-2026.CIE")));
    // Six channels: lines 2 to 13 hold the PROCESSCOLOR_ID lines, each followed by an empty line.
    for (const QString& path : {cie, cieText}) {
        // The split is at the line feed only, so the carriage return stays at the end of each
        // piece and an empty line is "\r". The size check comes first because the loop reads up to
        // index 12.
        const QList<QByteArray> lines = contents(path).split('\n');
        ASSERT_GT(lines.size(), 14);
        const QList<QByteArray> names{"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"};
        for (int i = 0; i < 6; ++i) {
            const QByteArray expected = "PROCESSCOLOR_ID \"6 " + QByteArray::number(i + 1) + ' ' + names[i] + "\"\r";
            EXPECT_EQ(lines[1 + 2 * i], expected) << path.toStdString();
            EXPECT_EQ(lines[2 + 2 * i], "\r");
        }
    }
    // The job record is as it was.
    EXPECT_STREQ(job->Reference_File_Name, "References/press.txt");
    EXPECT_STREQ(job->Profile_File_Name, "");
    EXPECT_STREQ(measuring.File_Format, "QUENVARI - Horizontal (default)");
}

// The names and the Lab values the merge needs travel as values: no field of either record is
// rewritten for it, also not for a moment.
TEST_F(MeasurementExportTest, TheMergeTakesItsNamesAndTheLabExportAsValues)
{
    measuring.Save_Lab = 0;
    // Both names point to a folder that is not there. If the merge took its names from the job,
    // its files would not land in the measurement folder, where the test looks for them.
    std::strcpy(job->Output_File_Name, "/elsewhere/job");
    std::strcpy(job->Profile_File_Name, "/elsewhere/job.dfp");
    // A plain copy of the bytes for comparing: pointers in it still lead to the job's own data, so
    // the copy must not be freed.
    const ZudiruvTarget jobBefore = *job;
    bool failed = true;
    ASSERT_TRUE(runExport(&failed));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Press proof.cie")));
    EXPECT_EQ(measuring.Save_Lab, 0);
    // Compares the whole record, so a change in a field that no test names is noticed too.
    EXPECT_EQ(std::memcmp(&jobBefore, job, sizeof jobBefore), 0) << "the job's record is the merge's no more";
    EXPECT_FALSE(QFile::exists(QStringLiteral("/elsewhere")));
}

TEST_F(MeasurementExportTest, WithoutChannelInformationBothFilesAreTheMergeResult)
{
    // Replaces the reference from SetUp by one with four channels and no ChannelInfo lines, so
    // there are no colour names to put into the header.
    writeReference(false);
    // The counterpart of the first test: with Save_Lab at 1 the same Lab text file has to stay
    // after the merge.
    job->Save_Lab = 1;
    bool failed = false;
    ASSERT_TRUE(runExport(&failed));
    EXPECT_EQ(contents(folder + QStringLiteral("/Press proof.cie")), contents(folder + QStringLiteral("/Press proof.CIE.txt")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Press-2026.lab.txt"))) << "Save_Lab 1 keeps it";
}

// Reads a reference and the merged profiling file as CGATS (white space separates fields, a quoted
// word is one field) and checks that the i-th merged row carries the i-th reference row's id and
// every device value, and that the header counts match the data. Prints "ok <fields>", or what differs.
const char* MergeCheckScript = R"(
import shlex, sys
def cgats(path):
    lines = open(path, encoding='latin-1').read().splitlines()
    fields, rows, declared, state = [], [], None, None
    for line in lines:
        words = shlex.split(line, posix=True)
        if not words: continue
        if words[0] == 'NUMBER_OF_FIELDS': declared = int(words[1])
        elif words[0] == 'BEGIN_DATA_FORMAT': state = 'format'
        elif words[0] == 'END_DATA_FORMAT': state = None
        elif words[0] == 'BEGIN_DATA': state = 'data'
        elif words[0] == 'END_DATA': state = None
        elif state == 'format': fields += words
        elif state == 'data': rows.append(words)
    return fields, rows, declared
rf, rr, _ = cgats(sys.argv[1])
mf, mr, declared = cgats(sys.argv[2])
devices = [f for f in rf if f not in ('SAMPLE_ID', 'SAMPLE_NAME')]
problems = []
if declared != len(mf): problems.append('NUMBER_OF_FIELDS %s for %d fields' % (declared, len(mf)))
if mf[:1 + len(devices)] != ['SAMPLE_ID'] + devices: problems.append('fields %s' % mf)
if 'SAMPLE_NAME' in mf: problems.append('a name column')
if len(mr) != int(sys.argv[3]): problems.append('%d rows' % len(mr))
for i, row in enumerate(mr):
    if len(row) != len(mf): problems.append('row %d has %d cells' % (i + 1, len(row))); continue
    want = dict(zip(rf, rr[i]))
    got = dict(zip(mf, row))
    for f in ['SAMPLE_ID'] + devices:
        if got[f] != want[f]: problems.append('row %d %s %s, reference %s' % (i + 1, f, got[f], want[f]))
    if abs(float(got['LAB_L']) - (20 + i * 0.5)) > 0.01: problems.append('row %d LAB_L %s' % (i + 1, got['LAB_L']))
print('ok %d' % len(mf) if not problems else '\n'.join(problems[:10]))
)";

// CGATS separates fields by any white space: a reference written with blanks (quoted names with a
// blank inside, runs of blanks, a leading blank, one tab-separated row) gives the profiling file
// every device column of every patch, with or without channel information.
TEST_F(MeasurementExportTest, BlankSeparatedReferenceGivesEveryDeviceValueToTheProfilingFile)
{
    // deviceColumns leaves out the id and the name. The second format has a tab among its blanks,
    // so the heading line mixes separators as the rows do.
    struct Case {
        const char* what;
        QByteArray channels;
        QByteArray format;
        int deviceColumns;
    } cases[] = {
        {"CMYK", "", "SAMPLE_ID  SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K", 4},
        {"six channels",
            "ChannelInfo0 \"Cyan,Lab,55 -37 -50 \"\nChannelInfo1 \"Magenta,Lab,48 74 -3 \"\n"
            "ChannelInfo2 \"Yellow,Lab,89 -5 93 \"\nChannelInfo3 \"Black,Lab,16 0 0 \"\n"
            "ChannelInfo4 \"Orange,Lab,62.5 45.3 60.1 \"\nChannelInfo5 \"Green,Lab,60 -60 30 \"\n",
            "SAMPLE_ID SAMPLE_NAME 6CLR_1 6CLR_2 6CLR_3\t6CLR_4 6CLR_5 6CLR_6", 6},
    };
    // Both cases write to the same reference and export names, so the second run also has to
    // replace what the first one left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray text = "CGATS.17\n" + c.channels + "NUMBER_OF_FIELDS " + QByteArray::number(c.deviceColumns + 2)
            + "\nBEGIN_DATA_FORMAT\n" + c.format + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 150\nBEGIN_DATA\n";
        for (int i = 1; i <= 150; ++i) {
            // Two rows out of three get a quoted name with a blank inside, such as "P 5"; each
            // third row gets a bare one, such as A6. Splitting at blanks without regard to quotes
            // would cut the first kind in two and move the device values one column on.
            QByteArrayList cells{QByteArray::number(i), i % 3 ? "\"P " + QByteArray::number(i) + '"' : "A" + QByteArray::number(i)};
            // Each column has its own factor, so a value in the wrong column is noticed. Row 5 of
            // the CMYK case holds 15, 20.5, 25 and 30. The check compares the cells as text, so
            // the .5 has to come through unchanged.
            for (int k = 0; k < c.deviceColumns; ++k)
                cells << QByteArray::number((i * (k + 3)) % 101) + (k == 1 ? ".5" : "");
            // Row 7 is the one joined by tabs; each fourth row has three blanks between its cells,
            // the others have one.
            const QByteArray row = i == 7 ? cells.join('\t') : cells.join(i % 4 ? " " : "   ");
            // Only row 2 starts with a blank, which must not count as an empty first field.
            text += (i == 2 ? " " : "") + row + "\n";
        }
        text += "END_DATA\n";
        const QString referencePath = Utils::GetReferencesFolder(3) + QStringLiteral("/press.txt");
        QFile file(referencePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closing writes the buffered text to disk before the export opens the same file.
        file.close();

        bool failed = true;
        ASSERT_TRUE(runExport(&failed));
        EXPECT_FALSE(failed);
        const QString cieText = folder + QStringLiteral("/Press proof.CIE.txt");
        for (const QString& path : {cieText, folder + QStringLiteral("/Press proof.cie")}) {
            const QString check = python(QString::fromLatin1(MergeCheckScript), {referencePath, path, QStringLiteral("120")});
            EXPECT_TRUE(check.startsWith(QLatin1String("ok "))) << check.toStdString() << "\n" << contents(path).left(1500).toStdString();
            // Little CMS finds as many columns and rows.
            const QString dump = it8dump(path);
            // The script answers with "ok " and the number of fields; mid(3) leaves the number,
            // which Little CMS has to find as well.
            EXPECT_TRUE(dump.contains(QStringLiteral("fields %1\n").arg(check.mid(3)))) << check.toStdString();
            EXPECT_TRUE(dump.contains(QStringLiteral("sets 120\n")));
            EXPECT_EQ(dump.count(QStringLiteral("\nrow ")), 120);
        }
        // The CMYK case has no channel information, so there is no such line to look for.
        if (!c.channels.isEmpty()) {
            EXPECT_TRUE(contents(cieText).contains("PROCESSCOLOR_ID \"6 5 Orange\"\r"));
        }
    }
}

TEST_F(MeasurementExportTest, SecondExportReplacesBothFiles)
{
    bool failed = false;
    ASSERT_TRUE(runExport(&failed));
    const QString cie = folder + QStringLiteral("/Press proof.cie");
    const QByteArray first = QCryptographicHash::hash(contents(cie), QCryptographicHash::Md5);
    // Raises L by 3 in each patch (the first goes from 20 to 23), so that a replaced file must
    // have another hash.
    fillPatches(3.0);
    // The stored file is removed and saved again because the export is given this path: new values
    // in the record alone would not change the stored measurement.
    QFile::remove(folder + QStringLiteral("/Press-2026.bin"));
    ASSERT_TRUE(TargetUtil::saveMeasurement(folder, QStringLiteral("Press-2026"), QStringLiteral("bin"), &measuring));
    ASSERT_TRUE(runExport(&failed));
    EXPECT_NE(QCryptographicHash::hash(contents(cie), QCryptographicHash::Md5), first);
    // The hash above shows that the .cie file is new. Being equal to it, the text copy cannot be
    // the one from the first export either.
    EXPECT_EQ(contents(cie), contents(folder + QStringLiteral("/Press proof.CIE.txt")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Press-2026.CIE")));
}

TEST_F(MeasurementExportTest, AllConditionsExportOnePassEach)
{
    // The flag is set in the job and in the measuring record. The job's condition 2 is what all
    // three documents give as their illumination, whichever pass they belong to.
    job->Three_Conditions = 1;
    job->Measurement_Condition = 2;
    measuring.Three_Conditions = 1;
    bool failed = false;
    ASSERT_TRUE(runExport(&failed));
    for (int pass = 0; pass < 3; ++pass) {
        const QString suffix = QStringLiteral("_M%1").arg(pass);
        // The suffix goes between the name and the extension: pass 1 gives Press proof_M1.cie and
        // Press proof_M1.CIE.txt.
        for (const QString& path : {folder + "/Press proof" + suffix + ".cie", folder + "/Press proof" + suffix + ".CIE.txt"})
            EXPECT_TRUE(it8dump(path).contains(QStringLiteral("sets ")));
        const QString mxf = folder + "/Press-2026" + suffix + ".mxf";
        ASSERT_TRUE(QFile::exists(mxf));
        expectValidCxf(mxf);
        // The objects carry the pass's condition; the illumination follows the job.
        EXPECT_TRUE(python(QString::fromLatin1(SummaryScript), {mxf, QStringLiteral("M%1_Measurement").arg(pass)})
                        .startsWith(QLatin1String("120 [36] c121 150 M2_UVExcluded")));
    }
}

TEST_F(MeasurementExportTest, DocumentCapsAtTheNumberOfPatchesAndFollowsTheLayout)
{
    bool failed = false;
    ASSERT_TRUE(runExport(&failed));
    const QString mxf = folder + QStringLiteral("/Press-2026.mxf");
    expectValidCxf(mxf);
    // Read from the left: 120 measured objects with 36 values each, the first reference object
    // c121, 150 reference objects, the illumination, the first two places as page/Column/Row and
    // the last measured Id. The Ids run on from the measured to the reference objects, hence c120
    // and then c121.
    EXPECT_EQ(python(QString::fromLatin1(SummaryScript), {mxf, QStringLiteral("M0_Measurement")}),
        QStringLiteral("120 [36] c121 150 M0_Incandescent 1/0/0 1/0/1 c120"));
    const QByteArray text = contents(mxf);
    EXPECT_FALSE(text.startsWith("<?xml"));
    // The quotes and the line end of the originator text are gone, and the tab is still there.
    EXPECT_TRUE(text.startsWith("<!--ORIGINATOR\tQuenvari Tessora-->\n<!--INSTRUMENTATION Zudiruv QMX-->\n")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("<cc:ColorCMYKPlusN ColorSpecification=\"Unknown\">"));
    EXPECT_TRUE(text.contains("<cc:Name>Orange</cc:Name>"));

    // Column-first layout; a reference that does not load gives no reference objects.
    std::strcpy(measuring.File_Format, "ProfileMaker 5 horizontal");
    std::strcpy(measuring.Reference_File_Name, "References/missing.txt");
    // Sets the condition in the measuring record only: the objects become M1_Measurement while the
    // illumination, taken from the job, stays at M0.
    measuring.Measurement_Condition = 1;
    // Never loaded, so it has no rows; the summary then shows "-" for the first reference Id and 0
    // for their number.
    ReferenceFile none;
    const QString second = folder + QStringLiteral("/second.mxf");
    ASSERT_TRUE(MeasurementCxfDocument::write(second, measuring, *job, none));
    expectValidCxf(second);
    // With this layout the second patch is at 1/1/0, where the first document had 1/0/1: the
    // Column tag now moves first.
    EXPECT_EQ(python(QString::fromLatin1(SummaryScript), {second, QStringLiteral("M1_Measurement")}),
        QStringLiteral("120 [36] - 0 M0_Incandescent 1/0/0 1/1/0 c120"));
}

TEST_F(MeasurementExportTest, DeviceValuesByReferenceKind)
{
    // The three kinds differ in how they are written: CMYK gets two decimals (20.5 becomes 20.50),
    // RGB whole numbers (128.4 becomes 128), and a reference with only Lab columns has no device
    // values, which leaves an empty element.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\n"
         "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 10 20.5 30 40\nEND_DATA\n",
            "<cc:ColorCMYK ColorSpecification=\"Unknown\">\n      <cc:Cyan>10.00</cc:Cyan>\n      <cc:Magenta>20.50</cc:Magenta>"},
        {"CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n"
         "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 255 128.4 0\nEND_DATA\n",
            "<cc:ColorRGB ColorSpecification=\"Unknown\">\n      <cc:R>255</cc:R>\n      <cc:G>128</cc:G>"},
        {"CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
         "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 50 0 0\nEND_DATA\n",
            "<cc:DeviceColorValues/>"},
    };
    for (const Case& c : cases) {
        const QString path = folder + QStringLiteral("/kind.txt");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        ReferenceFile reference;
        ASSERT_TRUE(reference.load(QFile::encodeName(path).toStdString()));
        const QString text = MeasurementCxfDocument::build(measuring, *job, reference);
        EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << text.right(1500).toStdString();
        // The single reference row follows the 120 measured objects, so it is c121, also for the
        // kind without device values.
        EXPECT_TRUE(text.contains(QLatin1String("Name=\"Target1\" Id=\"c121\"")) || text.contains(QLatin1String("Id=\"c121\"")));
    }
}

// The document's n-th reference object goes with its n-th measured patch. A chart laid out for
// DuPont Cromanet CS lists beside each patch the reference row whose ROW and COL name it (ROW running
// on through the pages), however the reference orders its rows; another layout lists them in the
// reference's order.
TEST_F(MeasurementExportTest, ACromanetDocumentGivesEachPatchTheReferenceRowOfItsRowAndColumn)
{
    // Column by column from the right; each row's CMYK_C is its ROW, its CMYK_M its COL.
    QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
                      "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SECTION ROW COL\nEND_DATA_FORMAT\n"
                      "NUMBER_OF_SETS 120\nBEGIN_DATA\n";
    int id = 0;
    // The places in the order in which the file lists them: "1 10" first, "12 10" as the twelfth,
    // "1 9" as the thirteenth.
    QList<QByteArray> listed;
    for (int column = 10; column >= 1; --column)
        for (int row = 1; row <= 12; ++row)
            if ((row - 1) * 10 + column <= 120) {
                // Written twice in the row: as CMYK_C and CMYK_M, which reach the document, and as
                // ROW and COL. Row 1, column 10 reads 1 R1C10 1 10 0 0 1 1 10. The device values
                // thus tell which reference row an object came from.
                const QByteArray place = QByteArray::number(row) + ' ' + QByteArray::number(column);
                text += QByteArray::number(++id) + " R" + QByteArray::number(row) + 'C' + QByteArray::number(column) + ' '
                    + place + " 0 0 1 " + place + '\n';
                listed << place;
            }
    text += "END_DATA\n";
    const QString path = folder + QStringLiteral("/columns.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    ReferenceFile reference;
    ASSERT_TRUE(reference.load(QFile::encodeName(path).toStdString()));
    // Each pair of objects in order: the measured patch's place (its ROW across the pages and its COL,
    // from its Location tags) and the place its reference object's CMYK gives.
    const char* pairs = R"(
import sys, xml.etree.ElementTree as ET
ns = {'cc': 'http://colorexchangeformat.com/CxF3-core'}
objs = ET.parse(sys.argv[1]).getroot().findall('./cc:Resources/cc:ObjectCollection/cc:Object', ns)
meas = [o for o in objs if o.get('ObjectType') == 'M0_Measurement']
refs = [o for o in objs if o.get('ObjectType') == 'Target']
def place(o):
    t = {x.get('Name'): int(x.get('Value')) for x in o.findall("cc:TagCollection[@Name='Location']/cc:Tag", ns)}
    return '%d %d' % ((t['Page'] - 1) * 5 + t['Column'] + 1, t['Row'] + 1)
def given(o):
    return '%d %d' % tuple(int(float(o.find('cc:DeviceColorValues/cc:ColorCMYK/cc:' + c, ns).text)) for c in ('Cyan', 'Magenta'))
print(len(meas), len(refs))
for m, r in zip(meas, refs):
    print(place(m) + ' ' + given(r))
)";
    // The record, the job and the reference are the same in both runs; only the layout's name
    // changes, so a difference in the pairs comes from it.
    for (const char* layout : {"DuPont Cromanet CS", "QUENVARI - Horizontal (default)"}) {
        SCOPED_TRACE(layout);
        std::strcpy(measuring.File_Format, layout);
        const QString mxf = folder + QStringLiteral("/columns.mxf");
        ASSERT_TRUE(MeasurementCxfDocument::write(mxf, measuring, *job, reference));
        expectValidCxf(mxf);
        const QStringList lines = python(QString::fromLatin1(pairs), {mxf}).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.value(0), QStringLiteral("120 120"));
        // One line with the counts and 120 pairs; the check guards the index in the loop below.
        ASSERT_EQ(lines.size(), 121);
        const bool byPlace = std::strcmp(layout, "DuPont Cromanet CS") == 0;
        for (int n = 1; n <= 120; ++n) {
            // Four numbers: the measured patch's ROW and COL, then those its reference object
            // gives. The script adds 5 rows for each earlier page, so page 3 with Column 1 and Row
            // 4 is the place "12 5".
            const QStringList cells = lines[n].split(QLatin1Char(' '));
            const QString measured = cells.mid(0, 2).join(QLatin1Char(' ')), given = cells.mid(2).join(QLatin1Char(' '));
            // The first patch is at "1 1". Matched by place its reference object also says "1 1";
            // in the file's order it says "1 10", the first row listed.
            EXPECT_EQ(given, byPlace ? measured : QString::fromLatin1(listed[n - 1])) << "object " << n;
        }
    }
}

TEST_F(MeasurementExportTest, MakerInformationComments)
{
    EXPECT_TRUE(MeasurementCxfDocument::makerInformationComments(QString()).isEmpty());
    // Each part is followed by a comma and a blank, the last one too, and the angle brackets are
    // escaped.
    const QStringList one{QStringLiteral("QUENVARI_INFO_0 &lt;A&gt;1&lt;/A&gt;, ")};
    EXPECT_EQ(MeasurementCxfDocument::makerInformationComments(QStringLiteral("<A>1</A>")), one);
    // Parts of 60 characters: a comment closes once it is longer than 199 characters.
    const QString part(60, QLatin1Char('x'));
    // With its ", " a part has 62 characters: three make 186, four make 248, so the fourth closes
    // the first comment and the fifth part opens the next. The two commas at the end add empty
    // parts, which must leave no trace.
    const QStringList comments =
        MeasurementCxfDocument::makerInformationComments(QStringList(5, part).join(QLatin1Char(',')) + QStringLiteral(",,"));
    ASSERT_EQ(comments.size(), 2);
    EXPECT_EQ(comments[0], QStringLiteral("QUENVARI_INFO_0 ") + QStringList(4, part + QStringLiteral(", ")).join(QString()));
    EXPECT_EQ(comments[1], QStringLiteral("QUENVARI_INFO_1 ") + part + QStringLiteral(", "));
    std::strcpy(measuring.QR_Code_Text, "JN=Press%PN=1");
    // Job_Text is where the document takes its maker information from; the expected comment is the
    // one-part result from above.
    std::strcpy(measuring.Job_Text, "<A>1</A>");
    std::strcpy(measuring.Instrument_Info, "Zudiruv \"QMX\"\r\n<2>");
    ReferenceFile none;
    const QString text = MeasurementCxfDocument::build(measuring, *job, none);
    // Also fixes the order: instrument, maker information, QR code, then the root element. The
    // quotes and the line end of the instrument's name are dropped and its angle brackets escaped.
    EXPECT_TRUE(text.contains(QLatin1String("<!--INSTRUMENTATION Zudiruv QMX&lt;2&gt;-->\n<!--QUENVARI_INFO_0 &lt;A&gt;1&lt;/A&gt;, -->\n<!--QR Code: JN=Press%PN=1-->\n<cc:CxF")))
        << text.left(400).toStdString();
}

TEST_F(MeasurementExportTest, MissingReferenceFailsWithTheBoxAndRestoresTheJob)
{
    const QString reference = Utils::GetReferencesFolder(3) + QStringLiteral("/press.txt");
    QFile::remove(reference);
    const QString box = failedExportBox();
    // The box gives the full path of the reference and not the job's relative name, so that the
    // user can find the place.
    EXPECT_TRUE(box.endsWith(QStringLiteral(": the reference chart %1 does not exist.").arg(reference))) << box.toStdString();
    EXPECT_STREQ(job->Reference_File_Name, "References/press.txt");
    EXPECT_STREQ(job->Profile_File_Name, "");
    EXPECT_STREQ(job->Output_File_Name, "");
}

// A reference whose row holds a word where a number belongs is refused before any profiling file is
// written: the box names the reference, the row and the field. Also a word in a column the merge
// leaves out (the reference's Lab), for the CxF document reads it.
TEST_F(MeasurementExportTest, AReferenceWithAWordForANumberWritesNoProfilingFile)
{
    const QString reference = Utils::GetReferencesFolder(3) + QStringLiteral("/press.txt");
    QFile file(reference);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    // The reference with its own Lab columns after the channels.
    QByteArray withLab;
    // The heading line gets three more names and each data row three more values; other lines are
    // copied. The text ends with a line feed, so the split yields an empty last piece, which adds
    // one line feed too many; it is cut off after the loop.
    for (const QByteArray& line : written.split('\n')) {
        // Data rows are known by their first character: their ids start at 1 and have no leading
        // zero, and no header line begins with a digit.
        const bool row = !line.isEmpty() && line.front() >= '1' && line.front() <= '9';
        withLab += line + (line.endsWith("6CLR_6") ? "\tLAB_L\tLAB_A\tLAB_B" : row ? "\t50\t0\t0" : "") + '\n';
    }
    withLab.chop(1);
    withLab.replace("NUMBER_OF_FIELDS 8", "NUMBER_OF_FIELDS 11");
    // Each search text starts with the line feed and the row's id, so it fits one row only and
    // not, say, row 17. The values are those writeReference gives: row 9 ends in 40 and 9,
    // followed by the added 50, 0 and 0.
    const struct {
        const char* what;
        QByteArray text, from, to;
        QString fault;
    } cases[] = {
        {"a word for a device value", written, "\n7\tP7\t7\t10\t", "\n7\tP7\t7\tten\t", QStringLiteral("row 7: 6CLR_2 \"ten\" is no number")},
        {"a word for a Lab value", withLab, "\n9\tP9\t9\t10\t20\t30\t40\t9\t50\t0\t", "\n9\tP9\t9\t10\t20\t30\t40\t9\t50\tn/a\t",
         QStringLiteral("row 9: LAB_A \"n/a\" is no number")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // failedExportBox expects exactly one box, so the one from the case before has to go.
        boxes.clear();
        QByteArray text = c.text;
        // If writeReference changed, replace() would find nothing and the reference would stay
        // valid; this check reports that at once.
        ASSERT_TRUE(text.contains(c.from));
        text.replace(c.from, c.to);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
        file.close();
        const QString box = failedExportBox();
        EXPECT_TRUE(box.endsWith(QStringLiteral(": %1, %2.").arg(reference, c.fault))) << box.toStdString();
        // The document is on the list as well: the reference is refused before any of the three
        // files is written.
        for (const QString& name : {QStringLiteral("/Press proof.cie"), QStringLiteral("/Press proof.CIE.txt"), QStringLiteral("/Press-2026.mxf")})
            EXPECT_FALSE(QFile::exists(folder + name)) << name.toStdString();
        EXPECT_TRUE(QFile::exists(measurement));
    }
}

TEST_F(MeasurementExportTest, NothingToExportLeavesTheJobUntouched)
{
    // True at first, so the first call has to clear it. The later calls leave it false, which is
    // checked once after the last one.
    bool failed = true;
    // Three ways to have nothing to export: an empty export name, a measurement file that does not
    // exist, and a wizard without a measuring page. Each gives false without a failure and without
    // a box.
    EXPECT_FALSE(ChartWizard::saveCIEFile(wizard, QString(), measurement, QStringLiteral("txt"), &failed));
    EXPECT_FALSE(failed);
    EXPECT_FALSE(ChartWizard::saveCIEFile(wizard, QStringLiteral("x"), folder + QStringLiteral("/none.bin"), QStringLiteral("txt"), &failed));
    ExportWizard bare(window.get(), false);
    // Lent for this one call; the pointer is cleared again below, because the fixture's TearDown
    // deletes the job.
    bare.job = wizard->job;
    EXPECT_FALSE(ChartWizard::saveCIEFile(&bare, QStringLiteral("x"), measurement, QStringLiteral("txt"), &failed));
    bare.job = nullptr;
    EXPECT_FALSE(failed);
    EXPECT_STREQ(job->Reference_File_Name, "References/press.txt");
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/x.cie")));
}

// A job without a chart reference has no profiling file to write: no box, no failure, no files.
TEST_F(MeasurementExportTest, AJobWithoutAChartReferenceWritesNoProfilingFileAndDoesNotFail)
{
    // Ending the text at its first byte is enough to make the name empty.
    job->Reference_File_Name[0] = '\0';
    bool failed = true;
    EXPECT_FALSE(runExport(&failed));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Press proof.cie")));
    EXPECT_STREQ(job->Profile_File_Name, "");
}

TEST_F(MeasurementExportTest, PathLongerThanItsRecordFieldFailsInsteadOfBeingCut)
{
    // The merged file's name (300 bytes) would not fit: the export fails whole.
    const QString deep = folder + QLatin1Char('/') + QString(120, QLatin1Char('d')) + QLatin1Char('/') + QString(120, QLatin1Char('e'));
    // Each folder name has 120 characters, well under the 255 bytes a file system commonly allows
    // for one name, so the folders can be made and only the whole path gets too long.
    ASSERT_TRUE(QDir().mkpath(deep));
    // The stored measurement has to exist at the long path; otherwise the export would end as one
    // with nothing to do, without a failure or a box.
    ASSERT_TRUE(QFile::copy(measurement, deep + QStringLiteral("/Press-2026.bin")));
    measurement = deep + QStringLiteral("/Press-2026.bin");
    bool failed = false;
    EXPECT_FALSE(runExport(&failed));
    EXPECT_TRUE(failed);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("The measurement %1 is stored, but ").arg(measurement))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("is too long for the measurement's record"))) << boxes[0].toStdString();
    // None of the job's names may hold a part of the long path after the failure.
    EXPECT_STREQ(job->Profile_File_Name, "");
    EXPECT_STREQ(job->Output_File_Name, "");
    EXPECT_STREQ(job->Reference_File_Name, "References/press.txt");
}
