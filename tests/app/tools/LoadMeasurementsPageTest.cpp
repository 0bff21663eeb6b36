// The load-measurements page: loading a native file with its reference lookup, saving it again
// (the record compared byte for byte by python3 struct, the text export read by Little CMS), the
// ".CIE" export with its CxF3 document (xmllint against the published schema, python3 for the
// content), the maker's information text, the profiler start and the failures the user is shown.
#include "MeasurementFixture.h"

#include "chart/measuring/GStepMeasureTarget.h"
#include "foundation/Settings.h"
#include "tools/FormatSettings.h"
#include "tools/LoadMeasurementsPage.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>

namespace {

class LoadMeasurementsPageTest : public MeasurementFixture {
protected:
    LoadMeasurementsPage& load(const QString& path)
    {
        page = std::make_unique<LoadMeasurementsPage>(nullptr);
        answers << path;
        page->loadMeasurement();
        return *page;
    }
    static QByteArray md5(const QString& path)
    {
        return QCryptographicHash::hash(contents(path), QCryptographicHash::Md5).toHex();
    }
    std::unique_ptr<LoadMeasurementsPage> page;
};

// Compares two native measurement files: the record byte for byte outside the fields named on the
// command line (offset:length), and every patch record. Prints "ok" or the first differences.
const char* CompareScript = R"(
import struct, sys
a, b = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
H, R, P = 2000, 20688, 15120
skip = set()
for part in sys.argv[3:]:
    off, n = map(int, part.split(':'))
    skip.update(range(off, off + n))
ra, rb = a[H:H + R], b[H:H + R]
diff = [i for i in range(R) if ra[i] != rb[i] and i not in skip]
cols, lines, pages = struct.unpack_from('<iiii', ra, 32)[0], struct.unpack_from('<i', ra, 36)[0], struct.unpack_from('<i', ra, 44)[0]
n = cols * lines * pages
problems = ['record byte %d' % i for i in diff[:5]]
if a[H + R:H + R + n * P] != b[H + R:H + R + n * P]: problems.append('patches differ')
if len(a) != len(b): problems.append('sizes %d %d' % (len(a), len(b)))
print('ok %d' % n if not problems else ' '.join(problems))
)";

// Summary of a tools-page CxF3 document: comments before the root, values per spectrum, the Ids in
// order (measurements c1..cn, then the Target objects), the specification Ids and the illumination.
const char* CxfScript = R"(
import sys, xml.etree.ElementTree as ET
text = open(sys.argv[1], encoding='utf-8').read()
ns = {'cc': 'http://colorexchangeformat.com/CxF3-core'}
root = ET.fromstring(text)
objs = root.findall('./cc:Resources/cc:ObjectCollection/cc:Object', ns)
meas = [o for o in objs if o.get('ObjectType') != 'Target']
refs = [o for o in objs if o.get('ObjectType') == 'Target']
ids = [o.get('Id') for o in objs]
ordered = ids == ['c%d' % (i + 1) for i in range(len(ids))] and all(o.get('ObjectType') != 'Target' for o in objs[:len(meas)])
counts = sorted({len(o.find('cc:ColorValues/cc:ReflectanceSpectrum', ns).text.split()) for o in meas})
specs = sorted({o.find('cc:ColorValues/cc:ReflectanceSpectrum', ns).get('ColorSpecification') for o in meas})
specIds = [s.get('Id') for s in root.findall('.//cc:ColorSpecification', ns)]
top = max(float(v) for o in meas for v in o.find('cc:ColorValues/cc:ReflectanceSpectrum', ns).text.split())
print('<!--' in text.split('<cc:CxF')[0], len(meas), counts, len(refs), ordered, specs, specIds,
      root.find('.//cc:DeviceIllumination', ns).text, '%.6f' % top)
)";

} // namespace

TEST_F(LoadMeasurementsPageTest, OpeningShowsNoMeasurementAndTheDefaultLayout)
{
    LoadMeasurementsPage page(nullptr);
    EXPECT_EQ(page.ui.comboBoxFileFormat->count(), 24);
    EXPECT_EQ(page.ui.comboBoxFileFormat->currentText(), "QUENVARI - Horizontal (default)");
    EXPECT_EQ(page.ui.comboBoxFileFormat->itemData(5).toInt(), 10);
    for (QPushButton* save : {page.ui.pushButtonSaveMeasurementAs, page.ui.pushButtonSaveCIEFile})
        EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(page.ui.pushButtonSaveBPA->isHidden());
    EXPECT_TRUE(page.ui.label_5->isHidden());
    EXPECT_EQ(page.shownRecord(), nullptr);
    // A cancelled dialog changes nothing, not even the buttons.
    page.loadMeasurement();
    EXPECT_FALSE(page.ui.pushButtonSaveMeasurementAs->isEnabled());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].caption, "Load measurement file...");
    EXPECT_EQ(requests[0].filter, "Measurements files (*.bin);;All files (*.*)");
}

TEST_F(LoadMeasurementsPageTest, TheReferenceDecidesTheJobTypeAndTheCieExport)
{
    struct Case {
        const char* name;
        QString reference;
        bool inChart, inVlt;
        int jobType;
        bool cieEnabled;
    } cases[] = {
        {"chart", "References/press.txt", true, false, 3, true},
        {"vlt only", "References/vltonly.txt", false, true, 4, true},
        {"nowhere", "References/missing.txt", false, false, 0, true},
        {"not a References name", "vltonly.txt", false, true, 0, true},
        {"leading out of the folder", "References/../../../A/Press.bin", false, false, 0, true},
        {"empty", "", false, false, 0, false},
    };
    writeReference(Utils::GetReferencesFolder(Utils::VltKind), QStringLiteral("vltonly.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Utils::WriteRecordText(record.Reference_File_Name, c.reference);
        storeRecord();
        LoadMeasurementsPage& shown = load(measurement);
        ASSERT_NE(shown.shownRecord(), nullptr);
        EXPECT_EQ(shown.referenceJobType(), c.jobType);
        EXPECT_EQ(shown.ui.pushButtonSaveCIEFile->isEnabled(), c.cieEnabled);
        EXPECT_TRUE(shown.ui.pushButtonSaveMeasurementAs->isEnabled());
        EXPECT_EQ(shown.view()->chart->pageTable(1) != nullptr, true);
    }
}

TEST_F(LoadMeasurementsPageTest, AnUnreadableFileIsToldAndShowsNothing)
{
    // A CGATS file of a hundred spectral patches is longer than a header and a record: its words
    // must not be taken for a header that asks about program versions.
    QByteArray cgats = "CGATS.17\nNUMBER_OF_FIELDS 37\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B";
    for (int nm = 380; nm <= 730; nm += 10)
        cgats += " SPECTRAL_" + QByteArray::number(nm);
    cgats += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 100\nBEGIN_DATA\n";
    for (int i = 1; i <= 100; ++i) {
        cgats += QByteArray::number(i) + " 50.00 10.00 -10.00";
        for (int nm = 380; nm <= 730; nm += 10)
            cgats += " 0.512345";
        cgats += "\n";
    }
    cgats += "END_DATA\n";
    for (const auto& [name, bytes] : {std::pair{"Broken.bin", QByteArray("not a measurement")}, std::pair{"M.txt", cgats}}) {
        const QString broken = folderA + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(writeFile(broken, bytes));
        boxes.clear();
        LoadMeasurementsPage& shown = load(broken);
        ASSERT_EQ(boxes.size(), 1) << "one message, no questions: " << boxes.join('|').toStdString();
        EXPECT_EQ(boxes[0], QStringLiteral("Error loading measurement file.\n%1 is not a measurement file of this "
                                           "program (*.bin).").arg(QLatin1String(name)));
        EXPECT_EQ(shown.shownRecord(), nullptr);
    }
    LoadMeasurementsPage& shown = *page;
    // Saving then writes nothing and says nothing more.
    boxes.clear();
    answers << folderB + QStringLiteral("/X.bin");
    shown.saveMeasurementAs();
    EXPECT_TRUE(QDir(folderB).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(LoadMeasurementsPageTest, SaveAsKeepsRecordAndPatchesButTheFormatFields)
{
    LoadMeasurementsPage& shown = load(measurement);
    shown.ui.comboBoxFileFormat->setCurrentText("QUENVARI - Horizontal (right left)");
    shown.ui.checkBoxSaveXYZValues->setChecked(false);
    shown.ui.checkBoxSaveDensity->setChecked(false);
    answers << folderB + QStringLiteral("/X.bin");
    shown.saveMeasurementAs();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    const QString saved = folderB + QStringLiteral("/X.bin");
    ASSERT_TRUE(QFileInfo::exists(saved));
    // File_Format, Output_File_Name, the Save_ flags, Output_File_Name_Ext, the maker's text, and
    // the three address slots, which hold the writing process's pointers.
    const QString same = python(CompareScript, {measurement, saved, "76:300", "388:512", "904:20", "1236:30", "4144:3000",
                                                "928:8", "1832:8", "7984:8"});
    EXPECT_EQ(same, QStringLiteral("ok %1").arg(Patches)) << same.toStdString();
    const ZudiruvTarget* written = shown.shownRecord();
    EXPECT_STREQ(written->File_Format, "QUENVARI - Horizontal (right left)");
    EXPECT_EQ(written->Save_XYZ, 0);
    EXPECT_EQ(written->Save_Lab, 1);
    EXPECT_EQ(Utils::ReadRecordText(written->Job_Text),
              QStringLiteral("Customer=Press,File_Format=QUENVARI - Horizontal (right left),Save_Spectral=1,Save_Lab=1,"
                             "Save_XYZ=0,Save_Density=0,Save_CxF=%1,")
                  .arg(written->Save_CxF));
    // The text export is the layout's, with the record's values, as Little CMS reads it.
    const QString dump = it8dump(folderB + QStringLiteral("/X.lab.txt"));
    EXPECT_TRUE(dump.contains(QStringLiteral("sets %1\n").arg(Patches))) << dump.left(600).toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("field LAB_L"))) << dump.left(600).toStdString();
    EXPECT_TRUE(dump.contains(QRegularExpression(QStringLiteral("\nrow [^\n]*\t20(\\.0+)?\t0(\\.0+)?\t-?0(\\.0+)?\n"))))
        << dump.left(1200).toStdString();
    EXPECT_FALSE(QFileInfo::exists(folderB + QStringLiteral("/X.xyz.txt")));
    EXPECT_FALSE(QFileInfo::exists(folderB + QStringLiteral("/X.bin.bin")));

    // A name typed without an extension is saved as a measurement file the Load dialog lists.
    answers << folderB + QStringLiteral("/Plain");
    shown.saveMeasurementAs();
    EXPECT_TRUE(QFileInfo::exists(folderB + QStringLiteral("/Plain.bin")));
    EXPECT_FALSE(QFileInfo::exists(folderB + QStringLiteral("/Plain")));
}

TEST_F(LoadMeasurementsPageTest, MakerInformationIsRewrittenWithOneEntryEach)
{
    const int all[5] = {1, 1, 1, 1, 0};
    const int noLab[5] = {1, 0, 1, 1, 1};
    const int noXyz[5] = {1, 1, 0, 1, 0};
    struct Case {
        const char* name;
        QString text;
        QString layout;
        const int (&flags)[5];
        QString expected;
    } cases[] = {
        {"empty", "", "A", all, "File_Format=A,Save_Spectral=1,Save_Lab=1,Save_XYZ=1,Save_Density=1,Save_CxF=0,"},
        {"two halves of a layout name", "File_Format=A, ProfileMaker Reference File,Save_Lab=1,", "B", noLab,
         "File_Format=B,Save_Lab=0,Save_Spectral=1,Save_XYZ=1,Save_Density=1,Save_CxF=1,"},
        {"flag in place", "Customer=X,Save_XYZ=1,Paper=Y", "C", noXyz,
         "Customer=X,Save_XYZ=0,Paper=Y,File_Format=C,Save_Spectral=1,Save_Lab=1,Save_Density=1,Save_CxF=0,"},
        {"layout entry without comma", "Customer=X,File_Format=Old", "D", all,
         "Customer=X,File_Format=D,Save_Spectral=1,Save_Lab=1,Save_XYZ=1,Save_Density=1,Save_CxF=0,"},
    };
    for (const Case& c : cases) {
        const QString once = rewriteMakerInfo(c.text, c.layout, c.flags);
        EXPECT_EQ(once, c.expected) << c.name;
        EXPECT_EQ(rewriteMakerInfo(once, c.layout, c.flags), c.expected) << c.name << ": a second save";
        EXPECT_EQ(once.count(QStringLiteral("File_Format=")), 1) << c.name;
    }
    // A text that would not fit its field is refused and the record stays as it was.
    Utils::WriteRecordText(record.Job_Text, QString(2990, QLatin1Char('x')));
    const QByteArray before(reinterpret_cast<const char*>(&record), sizeof record);
    QString error;
    EXPECT_FALSE(applyFormatSettings(record, FormatChoice{QStringLiteral("Onyx")}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&record), sizeof record), before);
}

TEST_F(LoadMeasurementsPageTest, CieExportIntoAnotherFolderLeavesOnlyItsFiles)
{
    // A file of the copy's name that was there before is the user's.
    const QString prior = folderB + QStringLiteral("/X.bin");
    ASSERT_TRUE(writeFile(prior, "someone else's file"));
    const QByteArray priorSum = md5(prior);
    record.Measurement_Condition = 3;
    storeRecord();
    LoadMeasurementsPage& shown = load(measurement);
    shown.ui.checkBoxSaveLabValues->setChecked(false);
    answers << folderB + QStringLiteral("/X.cie");
    shown.saveCIEFile();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    const QString cie = folderB + QStringLiteral("/X.CIE");
    ASSERT_TRUE(QFileInfo::exists(cie));
    EXPECT_EQ(contents(cie), contents(cie + QStringLiteral(".txt")));
    EXPECT_TRUE(it8dump(cie).contains(QStringLiteral("sets %1\n").arg(Patches)));
    EXPECT_FALSE(QFileInfo::exists(folderB + QStringLiteral("/X.dfp")));
    EXPECT_FALSE(QFileInfo::exists(folderB + QStringLiteral("/X.lab.txt"))) << "made for the merge only";
    EXPECT_EQ(md5(prior), priorSum);
    EXPECT_TRUE(QFileInfo::exists(measurement));
    const QString mxf = folderB + QStringLiteral("/X.mxf");
    expectValidCxf(mxf);
    EXPECT_EQ(python(CxfScript, {mxf}), QStringLiteral("False %1 [36] %1 True ['M2_Measurement_spec'] "
                                                       "['M2_Measurement_spec', 'Unknown'] M3_Polarized 0.920000")
                                            .arg(Patches));

    // Again beside the loaded file under its own name, Lab kept: the loaded file stays, and so does
    // the Lab export; the ".CIE.txt" is replaced.
    const QByteArray loadedSum = md5(measurement);
    shown.ui.checkBoxSaveLabValues->setChecked(true);
    boxes.clear();
    answers << folderA + QStringLiteral("/Press.cie");
    shown.saveCIEFile();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_EQ(md5(measurement), loadedSum);
    EXPECT_TRUE(QFileInfo::exists(folderA + QStringLiteral("/Press.lab.txt")));
    EXPECT_EQ(contents(folderA + QStringLiteral("/Press.CIE")), contents(folderA + QStringLiteral("/Press.CIE.txt")));
}

// Every row of a ".CIE" file: the reference's CMYK_C (2 x its row number) and the measured L*
// (20 + the patch's number in row order); prints the rows whose pair is not the patch's own.
const char* CiePairsScript = R"(
import sys
fields, rows, fmt, data = [], [], False, False
for line in open(sys.argv[1], encoding='latin-1'):
    w = line.split()
    if not w: continue
    if w[0] == 'BEGIN_DATA_FORMAT': fmt = True
    elif w[0] == 'END_DATA_FORMAT': fmt = False
    elif w[0] == 'BEGIN_DATA': data = True
    elif w[0] == 'END_DATA': data = False
    elif fmt: fields += w
    elif data: rows.append(w)
c, l = fields.index('CMYK_C'), fields.index('LAB_L')
bad = [r[0] for r in rows if round(float(r[c]) / 2) - 1 != round(float(r[l])) - 20]
print(len(rows), 'mispaired', len(bad), ' '.join(bad[:5]))
)";

TEST_F(LoadMeasurementsPageTest, CieRowsPairEachReferenceRowWithItsOwnPatchInEveryLayout)
{
    LoadMeasurementsPage& shown = load(measurement);
    for (const char* layout : {"QUENVARI - Vertical (left - right), ProfileMaker Reference File",
                               "QUENVARI - Vertical (right - left)", "QUENVARI - Horizontal (right left)",
                               "QUENVARI - Horizontal (default)"}) {
        SCOPED_TRACE(layout);
        shown.ui.comboBoxFileFormat->setCurrentText(QLatin1String(layout));
        ASSERT_EQ(shown.ui.comboBoxFileFormat->currentText(), QLatin1String(layout));
        answers << folderB + QStringLiteral("/V.cie");
        shown.saveCIEFile();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        EXPECT_EQ(python(CiePairsScript, {folderB + QStringLiteral("/V.CIE")}),
                  QStringLiteral("%1 mispaired 0 ").arg(Patches).trimmed());
    }
}

// A layout of another program's file gets that file as "Save measurements" writes it for the same
// choices, and the ".CIE" profiler input all the same: the merge reads the L*a*b* values in the
// default layout, written for it and gone again unless asked for, and every reference row goes with
// its own patch by the chosen layout's rule (a Cromanet chart by the row's ROW and COL, however the
// reference orders its rows).
TEST_F(LoadMeasurementsPageTest, EveryLayoutGivesItsOwnFileBesideTheCieOfItsOwnPairs)
{
    const struct {
        const char* layout;
        const char* ownFile;
        bool reversed, lab, threeConditions;
    } cases[] = {
        {"DuPont Cromanet CS", "V.clb", false, false, false},
        {"DuPont Cromanet CS", "V.clb", true, false, false},
        {"DuPont Cromanet CS", "V.clb", false, true, false},
        {"DuPont Cromanet CS", "V.clb", false, false, true},
        {"Mimaki RasterLink", "V.txt", false, false, false},
        {"Mimaki Profiling", "V.txt", false, false, false},
        {"Bodoni Systems pressSIGN", "V.txt", false, false, false},
        {"Bodoni Systems pressSIGN", "V.txt", false, true, false},
        {"QUENVARI - Horizontal (default)", "V.spd.txt", false, false, false},
    };
    const QString reference = Utils::GetReferencesFolder(Utils::ChartKind) + QStringLiteral("/press.txt");
    const QString folderC = baseFolder() + QStringLiteral("/C");
    // A file's lines less those of the time it was written.
    const auto timeless = [](const QString& path) {
        QByteArrayList kept;
        for (const QByteArray& line : contents(path).split('\n'))
            if (!line.contains("CREATED"))
                kept << line;
        return kept.join('\n');
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.reversed ? ", reference reversed" : "") + (c.lab ? ", Lab asked" : "")
                     + (c.threeConditions ? ", three conditions" : ""));
        // Sample i has CMYK_C 2i and names the place of patch i - 1 (rows counted on through the pages).
        QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
                          "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tSECTION\tROW\tCOL\nEND_DATA_FORMAT\n"
                          "NUMBER_OF_SETS " + QByteArray::number(Patches) + "\nBEGIN_DATA\n";
        for (int k = 1; k <= Patches; ++k) {
            const int i = c.reversed ? Patches + 1 - k : k;
            text += QByteArray::number(i) + "\tP" + QByteArray::number(i) + '\t' + QByteArray::number(i * 2) + "\t10\t20\t30\t1\t"
                + QByteArray::number((i - 1) / Columns + 1) + '\t' + QByteArray::number((i - 1) % Columns + 1) + '\n';
        }
        ASSERT_TRUE(writeFile(reference, text + "END_DATA\n"));
        record.Three_Conditions = c.threeConditions ? 1 : 0;
        storeRecord();
        for (const QString& folder : {folderB, folderC})
            ASSERT_TRUE(QDir(folder).removeRecursively() && QDir().mkpath(folder));
        LoadMeasurementsPage& shown = load(measurement);
        shown.ui.comboBoxFileFormat->setCurrentText(QLatin1String(c.layout));
        ASSERT_EQ(shown.ui.comboBoxFileFormat->currentText(), QLatin1String(c.layout));
        shown.ui.checkBoxSaveLabValues->setChecked(c.lab);
        boxes.clear();
        answers << folderB + QStringLiteral("/V.cie") << folderC + QStringLiteral("/V.bin");
        shown.saveCIEFile();
        shown.saveMeasurementAs();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        const QStringList suffixes = c.threeConditions ? QStringList{"_M0", "_M1", "_M2"} : QStringList{QString()};
        for (const QString& suffix : suffixes) {
            const QString cie = folderB + QStringLiteral("/V") + suffix + QStringLiteral(".CIE");
            EXPECT_TRUE(it8dump(cie).contains(QStringLiteral("sets %1\n").arg(Patches))) << suffix.toStdString();
            EXPECT_EQ(python(CiePairsScript, {cie}), QStringLiteral("%1 mispaired 0 ").arg(Patches).trimmed());
            EXPECT_EQ(contents(cie), contents(cie + QStringLiteral(".txt")));
            EXPECT_EQ(QFileInfo::exists(folderB + QStringLiteral("/V") + suffix + QStringLiteral(".lab.txt")), c.lab);
            EXPECT_FALSE(QFileInfo::exists(folderB + QStringLiteral("/V") + suffix + QStringLiteral(".dfp")));
        }
        const QString own = QLatin1Char('/') + QLatin1String(c.ownFile);
        EXPECT_FALSE(contents(folderB + own).isEmpty());
        EXPECT_EQ(timeless(folderB + own), timeless(folderC + own));
        EXPECT_EQ(QFileInfo::exists(folderB + QStringLiteral("/V.mxf")), !c.threeConditions);
    }
}

// A measurement of an output-control job names a reference of that kind's folder: the file of a layout
// made from the reference takes its rows from there, on "Save measurement as" as in the ".CIE" export.
TEST_F(LoadMeasurementsPageTest, AnOutputControlReferenceGivesTheLayoutItsRows)
{
    ASSERT_TRUE(QFile::remove(Utils::GetReferencesFolder(Utils::ChartKind) + QStringLiteral("/press.txt")));
    QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 9\nBEGIN_DATA_FORMAT\n"
                      "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tSECTION\tROW\tCOL\nEND_DATA_FORMAT\n"
                      "NUMBER_OF_SETS " + QByteArray::number(Patches) + "\nBEGIN_DATA\n";
    for (int i = 1; i <= Patches; ++i)
        text += QByteArray::number(i) + "\tV" + QByteArray::number(i) + "\t" + QByteArray::number(i * 2) + "\t10\t20\t30\t1\t"
            + QByteArray::number((i - 1) / Columns + 1) + '\t' + QByteArray::number((i - 1) % Columns + 1) + '\n';
    const QString vltReferences = Utils::GetReferencesFolder(Utils::VltKind);
    ASSERT_TRUE(QDir().mkpath(vltReferences));
    ASSERT_TRUE(writeFile(vltReferences + QStringLiteral("/press.txt"), text + "END_DATA\n"));
    LoadMeasurementsPage& shown = load(measurement);
    ASSERT_EQ(shown.referenceJobType(), int(Utils::VltKind));
    shown.ui.comboBoxFileFormat->setCurrentText(QStringLiteral("DuPont Cromanet CS"));
    const QString folderC = baseFolder() + QStringLiteral("/C");
    ASSERT_TRUE(QDir().mkpath(folderC));
    answers << folderB + QStringLiteral("/V.cie") << folderC + QStringLiteral("/V.bin");
    shown.saveCIEFile();
    shown.saveMeasurementAs();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    for (const QString& folder : {folderB, folderC}) {
        const QByteArray laidOut = contents(folder + QStringLiteral("/V.clb"));
        EXPECT_TRUE(laidOut.contains("\tV1\t") && laidOut.contains("\tV" + QByteArray::number(Patches) + "\t"))
            << folder.toStdString() << "\n" << laidOut.toStdString();
    }
}

TEST_F(LoadMeasurementsPageTest, ACopyMadeForTheExportGoesAgainAlsoUnderAUnicodeName)
{
    // The device library gets the paths as UTF-8 with "/".
    const QString folder = baseFolder() + QStringLiteral("/Prüfdruck Ω");
    ASSERT_TRUE(QDir().mkpath(folder));
    LoadMeasurementsPage& shown = load(measurement);
    answers << folder + QStringLiteral("/Y č.cie");
    shown.saveCIEFile();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_TRUE(it8dump(folder + QStringLiteral("/Y č.CIE")).contains(QStringLiteral("sets %1\n").arg(Patches)));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Y č.mxf")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Y č.bin")));
}

TEST_F(LoadMeasurementsPageTest, ThreeConditionsGiveOneCieEachAndNoDocument)
{
    record.Three_Conditions = 1;
    storeRecord();
    LoadMeasurementsPage& shown = load(measurement);
    answers << folderB + QStringLiteral("/X.cie");
    shown.saveCIEFile();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    for (const char* suffix : {"_M0", "_M1", "_M2"}) {
        const QString cie = folderB + QStringLiteral("/X") + suffix + QStringLiteral(".CIE");
        EXPECT_TRUE(it8dump(cie).contains(QStringLiteral("sets %1\n").arg(Patches))) << suffix;
        EXPECT_EQ(contents(cie), contents(cie + QStringLiteral(".txt"))) << suffix;
    }
    EXPECT_FALSE(QFileInfo::exists(folderB + QStringLiteral("/X.mxf")));
}

TEST_F(LoadMeasurementsPageTest, FailuresAreToldWithTheFileAndNothingClaimsSuccess)
{
    struct Case {
        const char* name;
        void (LoadMeasurementsPage::*save)();
        QString answer;
        QString told;
        const char* layout = nullptr;
    } cases[] = {
        {"save as, read-only folder", &LoadMeasurementsPage::saveMeasurementAs, "/R/X.bin", "/R/X.bin"},
        {"cie, read-only folder", &LoadMeasurementsPage::saveCIEFile, "/R/X.cie", "/R/X.txt"},
        // Cromanet's file is the ".clb" it would have written, not a ".txt" of the name chosen.
        {"cie in Cromanet's layout, read-only folder", &LoadMeasurementsPage::saveCIEFile, "/R/X.cie", "/R/X.clb",
         "DuPont Cromanet CS"},
        {"save as in Cromanet's layout, read-only folder", &LoadMeasurementsPage::saveMeasurementAs, "/R/X.bin",
         "/R/X.clb", "DuPont Cromanet CS"},
    };
    // A destination nobody can write into, also not root, who runs these tests in CI: "R" is a file.
    const QString blocked = baseFolder() + QStringLiteral("/R");
    ASSERT_TRUE(writeFile(blocked, {}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadMeasurementsPage& shown = load(measurement);
        if (c.layout)
            shown.ui.comboBoxFileFormat->setCurrentText(QLatin1String(c.layout));
        boxes.clear();
        answers << baseFolder() + c.answer;
        (shown.*c.save)();
        const QString told = QDir::toNativeSeparators(baseFolder() + c.told);
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const QString& box) { return box.contains(told); }))
            << boxes.join('|').toStdString();
        EXPECT_TRUE(QFileInfo(blocked).isFile());
    }

    // Another program's layout whose L*a*b* file for the merge cannot be written: a folder stands
    // where it goes. That file is named, and no ".CIE" is made without it.
    {
        LoadMeasurementsPage& shown = load(measurement);
        shown.ui.comboBoxFileFormat->setCurrentText(QStringLiteral("Bodoni Systems pressSIGN"));
        ASSERT_TRUE(QDir().mkpath(folderB + QStringLiteral("/L.lab.txt")));
        boxes.clear();
        answers << folderB + QStringLiteral("/L.cie");
        shown.saveCIEFile();
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(folderB + QStringLiteral("/L.lab.txt")))) << boxes[0].toStdString();
        EXPECT_TRUE(QFileInfo(folderB + QStringLiteral("/L.txt")).isFile());
        EXPECT_FALSE(QFileInfo::exists(folderB + QStringLiteral("/L.CIE")));
    }

    // A reference outside the data folder is not read: not for the ".CIE" export, nor for a layout
    // written from the reference.
    Utils::WriteRecordText(record.Reference_File_Name, QStringLiteral("/etc/passwd"));
    storeRecord();
    LoadMeasurementsPage& shown = load(measurement);
    const struct {
        void (LoadMeasurementsPage::*save)();
        const char* answer;
        const char* layout;
        const char* unwritten;
    } refusals[] = {
        {&LoadMeasurementsPage::saveCIEFile, "/Z.cie", "QUENVARI - Horizontal (default)", "/Z.CIE"},
        {&LoadMeasurementsPage::saveMeasurementAs, "/Z.bin", "DuPont Cromanet CS", "/Z.clb"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.unwritten);
        shown.ui.comboBoxFileFormat->setCurrentText(QLatin1String(r.layout));
        boxes.clear();
        answers << folderB + QLatin1String(r.answer);
        (shown.*r.save)();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains("/etc/passwd"));
        EXPECT_FALSE(QFileInfo::exists(folderB + QLatin1String(r.unwritten)));
    }
}

// A reference with a word where a number belongs pairs the measurement with nothing: neither the
// ".CIE" files nor the CxF3 document are written, by the CIE export or the black-point files, and
// the one box names the reference, the row and the field. Also a word the merge does not read (a
// Lab value), for the document reads it.
TEST_F(LoadMeasurementsPageTest, AReferenceWithAWordForANumberGivesNoFileAndTheBoxNamesTheRowAndTheField)
{
    const QString reference = Utils::GetReferencesFolder(Utils::ChartKind) + QStringLiteral("/press.txt");
    QByteArray good = contents(reference);
    good.replace("SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K",
                 "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B");
    good.replace("NUMBER_OF_FIELDS 6", "NUMBER_OF_FIELDS 9");
    for (int i = 1; i <= Patches; ++i) {
        const QByteArray row = "\n" + QByteArray::number(i) + "\tP" + QByteArray::number(i) + '\t' + QByteArray::number(i * 2) + "\t10\t20\t30";
        good.replace(row + '\n', row + "\t50\t0\t0\n");
    }
    const struct {
        const char* what;
        QByteArray from, to;
        QString fault;
    } cases[] = {
        {"a word for a CMYK value", "\n5\tP5\t10\t10\t", "\n5\tP5\t10\tx\t", QStringLiteral("row 5: CMYK_M \"x\" is no number")},
        {"a word for a Lab value", "\n7\tP7\t14\t10\t20\t30\t50\t", "\n7\tP7\t14\t10\t20\t30\tn/a\t",
         QStringLiteral("row 7: LAB_L \"n/a\" is no number")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray text = good;
        ASSERT_TRUE(text.contains(c.from));
        ASSERT_TRUE(writeFile(reference, text.replace(c.from, c.to)));
        for (const auto save : {&LoadMeasurementsPage::saveCIEFile, &LoadMeasurementsPage::saveBPAFiles}) {
            ASSERT_TRUE(QDir(folderB).removeRecursively() && QDir().mkpath(folderB));
            LoadMeasurementsPage& shown = load(measurement);
            boxes.clear();
            answers << folderB + (save == &LoadMeasurementsPage::saveCIEFile ? QStringLiteral("/W.cie") : QStringLiteral("/W.txt"));
            (shown.*save)();
            ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
            EXPECT_TRUE(boxes[0].contains(QDir::toNativeSeparators(reference) + QStringLiteral(", ") + c.fault))
                << boxes[0].toStdString();
            EXPECT_EQ(QDir(folderB).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "")
                << "no file of a refused reference";
        }
    }
}

TEST_F(LoadMeasurementsPageTest, TheProfilerByTheFileGetsThePathAsItsOneArgument)
{
    const QString log = baseFolder() + QStringLiteral("/profiler.log");
    qputenv("PROFILER_STANDIN_LOG", QFile::encodeName(log));
    const QString standin = QStringLiteral(TESSORA_SOURCE_DIR "/simulator/profiler-standin");
    const QString cmyk = folderB + QStringLiteral("/cmyk file.CIE"), rgb = folderB + QStringLiteral("/rgb.CIE");
    for (const auto& [path, text] : {std::pair{cmyk, QByteArray("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n")},
                                     std::pair{rgb, QByteArray("SAMPLE_ID RGB_R RGB_G RGB_B\n")}})
        ASSERT_TRUE(writeFile(path, text));
    struct Case {
        const char* name;
        QString file;
        QString rgbProgram, cmykProgram;
        bool starts;
    } cases[] = {
        {"cmyk", cmyk, "", standin, true},
        {"rgb", rgb, standin, "", true},
        {"cmyk, program not set", cmyk, standin, "", false},
        {"rgb, program missing", rgb, baseFolder() + "/no such profiler", standin, false},
    };
    LoadMeasurementsPage page(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        boxes.clear();
        Settings::setValue(Settings::RgbProfilerProgram, c.rgbProgram);
        Settings::setValue(Settings::CmykProfilerProgram, c.cmykProgram);
        answers << c.file;
        page.startProfiler();
        ASSERT_FALSE(page.profilers().isEmpty());
        QProcess* started = page.profilers().last();
        if (c.starts) {
            ASSERT_TRUE(started->waitForFinished(30000));
            const QStringList line = QString::fromUtf8(contents(log)).trimmed().split('\t');
            ASSERT_EQ(line.size(), 3) << contents(log).toStdString();
            EXPECT_EQ(line[1], "1");
            EXPECT_EQ(line[2], c.file);
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            EXPECT_EQ(boxes, QStringList{"Can't start profiler! Profiler not found."});
            EXPECT_FALSE(QFileInfo::exists(log));
            QDir logs(Utils::GetLogFolder());
            const QStringList errorLogs = logs.entryList({QStringLiteral("*ErrorLog.txt")});
            ASSERT_FALSE(errorLogs.isEmpty());
            EXPECT_TRUE(contents(logs.filePath(errorLogs[0]))
                            .contains("Error: ToolsWizard::startProfiler(): Can't start profiler! Profiler not found."));
        }
    }
    qunsetenv("PROFILER_STANDIN_LOG");
}
