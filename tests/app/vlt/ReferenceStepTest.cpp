// The reference part of the tolerance-sets page: the two views, the measurement list, the four
// sources with their numbered copies, what happens to the old copy, the CRPC fit read back by
// Little CMS's IT8 reader, and the check of a job's existing reference.
#include "ToleranceStepFixture.h"

#include "foundation/RecordText.h"
#include "chart/definition/ShippedCharts.h"
#include "evaluationcore/ReferenceFile.h"
#include "jobs/ChartTemplate.h"

#include <QRegularExpression>

namespace {

// CGATS rows: "C M Y K L a b" per patch.
QByteArray cgats(const QList<QList<double>>& rows, bool withCmyk = true, bool withLab = true)
{
    // The two flags decide both the header names and the columns written per row, so header and
    // data have to be switched together.
    QByteArray fields = "SAMPLE_ID";
    if (withCmyk)
        fields += " CMYK_C CMYK_M CMYK_Y CMYK_K";
    if (withLab)
        fields += " LAB_L LAB_A LAB_B";
    // Each name after SAMPLE_ID is preceded by exactly one space, so spaces plus one is the field
    // count: 8 with device values and Lab, 4 with Lab alone.
    QByteArray text = "CGATS.17\nORIGINATOR \"test\"\nNUMBER_OF_FIELDS " + QByteArray::number(fields.count(' ') + 1)
        + "\nBEGIN_DATA_FORMAT\n" + fields + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " + QByteArray::number(rows.size()) + "\nBEGIN_DATA\n";
    for (int i = 0; i < rows.size(); ++i) {
        text += QByteArray::number(i + 1);
        // Columns 0 to 3 of a row are C, M, Y, K and 4 to 6 are L, a, b. Without CMYK the loop
        // starts at 4, without Lab it stops before 4; rows passed in need seven values whenever
        // Lab is written.
        for (int v = withCmyk ? 0 : 4; v < (withLab ? 7 : 4); ++v)
            text += ' ' + QByteArray::number(rows[i][v]);
        text += '\n';
    }
    return text + "END_DATA\n";
}

// One solid patch per ink, in the order C, M, Y, K. Several tests rely on this order, by row index
// or by expected values listed per row.
const QList<QList<double>> ChartRows{
    {100, 0, 0, 0, 55, -37, -50},
    {0, 100, 0, 0, 48, 74, -3},
    {0, 0, 100, 0, 89, -5, 93},
    {0, 0, 0, 100, 16, 0, 0},
};

} // namespace

// Sets up a job with a chart of its own and drives the step as a user would: enter, pick a source,
// leave. The tests then look at the job's properties, the copies on disk and the collected
// messages.
class ReferenceStepTest : public ToleranceStepFixture {
protected:
    // A job whose chart names "References/chart.txt" with these rows.
    void buildWithChart(bool stored, const QByteArray& chart = cgats(ChartRows))
    {
        // This has to come first, because the lines below use the job, the manager and the page.
        build(QStringLiteral("QUENVARI_VLT"), stored);
        write(Utils::GetReferencesFolder(Utils::VltKind) + QStringLiteral("/chart.txt"), chart);
        Utils::WriteRecordText(job()->target->Reference_File_Name, QStringLiteral("References/chart.txt"));
        // The patch count is always that of ChartRows, four, even when another chart text is
        // passed in.
        job()->target->Number_of_Patches = int(ChartRows.size());
        references = manager->vltReferencesFolder(true);
        measurements = manager->measurementsFolder(true);
        reference = page->referenceStep();
    }
    // The flag is cleared first, so a true left over from an earlier call cannot pass for success
    // when this leave is refused.
    bool leaveReference()
    {
        reference->accepted = false;
        reference->leaveStep();
        return reference->accepted;
    }
    // Sorted by name, so the result can be compared with a fixed list.
    QStringList referenceFiles() const { return QDir(references).entryList(QDir::Files, QDir::Name); }
    // Folders left behind by a fit; tests expect none, whether the fit succeeded or was refused.
    QStringList temporaryFolders() const
    {
        return QDir(home.path() + QStringLiteral("/tmp")).entryList({QStringLiteral("tstemp-*")}, QDir::Dirs);
    }
    // Opens the choice of a new reference on a stored job and picks the radio button.
    void chooseNew(QRadioButton* source)
    {
        wizard->lastMoveBackward = false;
        reference->enterStep();
        // A stored job can open on the view of its existing reference, and the button switches to
        // the choice. isHidden() is asked instead of isVisible(), since the latter is also false
        // while a parent window is not shown.
        if (ui->widgetReferenceSet->isHidden())
            ui->buttonSetNewReference->click();
        // setChecked() does not emit clicked(), so the handler is called by hand.
        source->setChecked(true);
        reference->OnUseReference();
    }

    // Null until a test has built its job; a test that builds again has to fetch it again from the
    // page.
    GStepReferenceVLT* reference = nullptr;
    QString references;
    QString measurements;
};

TEST_F(ReferenceStepTest, ANewJobUsesTheFirstMeasurementAndCopiesNothing)
{
    buildWithChart(false);
    reference->enterStep();
    EXPECT_TRUE(ui->widgetReferenceInf->isHidden());
    EXPECT_FALSE(ui->widgetReferenceSet->isHidden());
    EXPECT_TRUE(ui->radioButtonUseCurrentMeas->isChecked());
    EXPECT_EQ(ui->radioButtonUseCurrentMeas->text(), QStringLiteral("Use first measurement"));
    EXPECT_TRUE(ui->radioButtonUseChartRef->isEnabled());
    EXPECT_TRUE(leaveReference());
    // The stored type is "1" for the chart reference, "2" for a measurement and "3" for a loaded
    // file or a CRPC file. Type 2 with an empty file name is the job that waits for its first
    // measurement.
    EXPECT_EQ(property(QStringLiteral("ReferenceType")), QStringLiteral("2"));
    EXPECT_EQ(property(QStringLiteral("VLTReferenceFile")), QString());
    EXPECT_TRUE(referenceFiles().isEmpty());
}

TEST_F(ReferenceStepTest, AMeasurementIsCopiedUnderTheNextNumberAndTheOldCopyRemoved)
{
    buildWithChart(true);
    write(measurements + QStringLiteral("/Job-A-P1.bin"), "bin");
    write(measurements + QStringLiteral("/Job-A-P1.lab.txt"), cgats(ChartRows, false));
    // This measurement must not turn up in the list, which is expected to hold just the
    // current-measure entry and the job's own.
    write(measurements + QStringLiteral("/Other-P1.bin"), "bin");
    write(references + QStringLiteral("/old-3.lab.txt"), "old");
    job()->setValue(QStringLiteral("ReferenceType"), QStringLiteral("2"));
    job()->setValue(QStringLiteral("VLTReferenceFile"), QStringLiteral("VLTReferences/old-3.lab.txt"));

    reference->enterStep();
    EXPECT_FALSE(ui->widgetReferenceInf->isHidden());
    EXPECT_EQ(ui->labelReferenceType->text(), QStringLiteral("Measurement Reference"));
    EXPECT_EQ(ui->labelReferenceName->text(), QStringLiteral("VLTReferences/old-3.lab.txt"));
    ASSERT_EQ(ui->cbxMeasList->count(), 2);
    EXPECT_EQ(ui->cbxMeasList->itemText(0), QStringLiteral("<Current measure>"));
    // The entry is in lower case although the file is Job-A-P1, and the copy below takes its name
    // from the entry.
    EXPECT_EQ(ui->cbxMeasList->itemText(1), QStringLiteral("job-a-p1"));

    chooseNew(ui->radioButtonUseCurrentMeas);
    ui->cbxMeasList->setCurrentIndex(1);
    EXPECT_TRUE(leaveReference()) << messages.join('|').toStdString();
    // Numbers run per base name: the replaced file was old-3, yet the new one starts at 1 because
    // no job-a-p1 copy exists.
    EXPECT_EQ(property(QStringLiteral("VLTReferenceFile")), QStringLiteral("VLTReferences/job-a-p1-1.lab.txt"));
    EXPECT_EQ(read(references + QStringLiteral("/job-a-p1-1.lab.txt")), read(measurements + QStringLiteral("/Job-A-P1.lab.txt")));
    EXPECT_FALSE(QFileInfo::exists(references + QStringLiteral("/old-3.lab.txt")));

    // Again: the next number; the copy another job names stays, and so do files outside the folder.
    auto* other = new Job(Utils::GetTemplateFolder(Utils::VltKind));
    other->name = QStringLiteral("Other");
    other->kind = Utils::VltKind;
    other->setValue(QStringLiteral("VLTReferenceFile"), QStringLiteral("VLTReferences/job-a-p1-1.lab.txt"));
    // With this job in the manager two jobs name job-a-p1-1.lab.txt, so the first job's move to
    // another copy must leave that file on disk.
    ASSERT_TRUE(manager->addJob(other));
    chooseNew(ui->radioButtonUseCurrentMeas);
    ui->cbxMeasList->setCurrentIndex(1);
    EXPECT_TRUE(leaveReference());
    // Number 1 is still taken on disk, so the next free one is 2.
    EXPECT_EQ(property(QStringLiteral("VLTReferenceFile")), QStringLiteral("VLTReferences/job-a-p1-2.lab.txt"));
    EXPECT_TRUE(QFileInfo::exists(references + QStringLiteral("/job-a-p1-1.lab.txt")));

    const QString victim = Utils::GetVltFolder() + QStringLiteral("/victim-1.txt");
    // Both paths lead out of the references folder. The second begins with the usual folder name
    // and climbs out afterwards, so looking at the prefix alone would not be enough to keep the
    // file.
    for (const QString& stored : {QStringLiteral("../victim-1.txt"), QStringLiteral("VLTReferences/../victim-1.txt")}) {
        // Written afresh in each round, so a file lost in the first would not make the second fail
        // as well.
        write(victim, "keep");
        job()->setValue(QStringLiteral("VLTReferenceFile"), stored);
        chooseNew(ui->radioButtonUseCurrentMeas);
        ui->cbxMeasList->setCurrentIndex(1);
        EXPECT_TRUE(leaveReference());
        EXPECT_TRUE(QFileInfo::exists(victim)) << stored.toStdString();
    }
}

TEST_F(ReferenceStepTest, TheChartReferenceIsCopiedOnceAndKeptWhenChosenAgain)
{
    buildWithChart(true);
    job()->setValue(QStringLiteral("ReferenceType"), QStringLiteral("2"));
    chooseNew(ui->radioButtonUseChartRef);
    EXPECT_TRUE(leaveReference()) << messages.join('|').toStdString();
    EXPECT_EQ(property(QStringLiteral("VLTReferenceFile")), QStringLiteral("VLTReferences/chart-1.txt"));
    EXPECT_EQ(property(QStringLiteral("ReferenceType")), QStringLiteral("1"));
    EXPECT_EQ(referenceFiles(), QStringList{QStringLiteral("chart-1.txt")});

    // The chart's copy is already the job's reference, so the second choice must neither make a
    // chart-2.txt nor delete chart-1.txt as the old copy.
    chooseNew(ui->radioButtonUseChartRef);
    EXPECT_TRUE(leaveReference());
    EXPECT_EQ(property(QStringLiteral("VLTReferenceFile")), QStringLiteral("VLTReferences/chart-1.txt"));
    EXPECT_EQ(referenceFiles(), QStringList{QStringLiteral("chart-1.txt")});

    // A chart whose reference is not in the References folder cannot be used.
    Utils::WriteRecordText(job()->target->Reference_File_Name, QStringLiteral("/elsewhere/chart.txt"));
    chooseNew(ui->radioButtonUseChartRef);
    // Cleared after the choice, so the list holds only what leaving the step reports.
    messages.clear();
    EXPECT_FALSE(leaveReference());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Chart does not contain a valid reference.")});
}

TEST_F(ReferenceStepTest, OwnFilesAndCrpcFilesThatDoNotFitAreRefused)
{
    buildWithChart(true);
    const QString fewer = home.path() + QStringLiteral("/own/fewer.txt");
    // Three patches against the chart's four, so the file cannot stand for the whole chart.
    write(fewer, cgats(ChartRows.mid(0, 3)));
    const QString crpc = home.path() + QStringLiteral("/own/crpc.txt");
    // The row left out is the yellow solid, so the chart's yellow patch has nothing to be fitted
    // from.
    write(crpc, cgats({ChartRows[0], ChartRows[1], ChartRows[3]}));
    // Only the path is made; no file is ever written there.
    const QString missing = home.path() + QStringLiteral("/own/missing.txt");
    const struct {
        QRadioButton* source;
        QString path;
        const char* message;
    } cases[] = {
        {ui->radioButtonUseLoadMeasurement, fewer, "Loaded reference could not be adapted to original reference."},
        {ui->radioButtonAdaptCRPC, crpc, "Loaded reference could not be adapted to original reference."},
        {ui->radioButtonUseLoadMeasurement, missing, "Reference file does not exist."},
    };
    for (const auto& c : cases) {
        chooseNew(c.source);
        ui->lineEditMeasurement->setText(c.path);
        messages.clear();
        EXPECT_FALSE(leaveReference());
        EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.message)}) << c.path.toStdString();
        // The type already reads 3 although the step was refused, so the type alone does not show
        // that a reference is in place.
        EXPECT_EQ(property(QStringLiteral("ReferenceType")), QStringLiteral("3"));
    }
    // A refused file leaves nothing on disk, neither a numbered copy nor a working folder.
    EXPECT_TRUE(referenceFiles().isEmpty());
    EXPECT_TRUE(temporaryFolders().isEmpty());
}

// The profiling file that the program writes beside a measurement (".cie": keyword lines, device
// values, XYZ, Lab and spectra, CR LF) is a reference of its own.
TEST_F(ReferenceStepTest, TheProgramsOwnProfilingFileIsAReference)
{
    buildWithChart(true);
    // The header keeps the awkward parts of the real format: CR LF ends, tabs inside a quoted
    // value, and a tab after the last name. That trailing tab must not count as a field, since 13
    // are declared and 13 are named.
    QByteArray cie = "CGATS.17\r\nORIGINATOR          \"Kandrel Version: 5.45\"\r\nDESCRIPTOR          \"Output Characterisation\"\r\n"
                     "CREATED             \"December 15, 2026  07:56\"\r\n\r\n"
                     "INSTRUMENTATION     \"Zudiruv T50 RT ver: 3.60,SN=,MN=,SN000001\"\r\nMEASUREMENT_GEOMETRY \"45/0\"\r\n\r\n"
                     "QUENVARI_INFO_0     \"Mode=Reflection,Aperture=0,IntegrationTime=100\"\r\n"
                     "QUENVARI_INFO_1     \"<Type>eVLTJob</Type>, <VLTPrinter>P1</VLTPrinter>\"\r\n\r\n"
                     "MEASUREMENT_SOURCE  \"Illumination=D50\tObserverAngle=2degree\tWhiteBase=Abs\tFilter=No\"\r\n"
                     "ILLUMINANT          \"D50\"\r\nOBSERVER            \"2\"\r\n\r\n"
                     "AUTOPOS_COORD       \"1000, 500, 3400, 500, 3400, 900, 1000, 900\"\r\n\r\n"
                     "NUMBER_OF_FIELDS    13\r\nBEGIN_DATA_FORMAT\r\n"
                     "SAMPLE_ID\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tXYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B\tSPECTRAL_380\tSPECTRAL_390\t\r\n"
                     "END_DATA_FORMAT\r\n\r\nNUMBER_OF_SETS      4\r\nLGOROWLENGTH        4\r\n\r\nBEGIN_DATA\r\n";
    for (int i = 0; i < ChartRows.size(); ++i) {
        cie += QByteArray::number(i + 1);
        for (int v = 0; v < 4; ++v)
            cie += '\t' + QByteArray::number(ChartRows[i][v]);
        cie += "\t20.000\t21.000\t22.000";
        // Half a unit is added to each Lab value so that they differ from the chart's. Reading
        // 48.5 for the second patch, where the chart has 48, proves that the file's own values
        // were used.
        for (int v = 4; v < 7; ++v)
            cie += '\t' + QByteArray::number(ChartRows[i][v] + 0.5, 'f', 3);
        cie += "\t0.500000\t0.510000\t\r\n";
    }
    cie += "END_DATA\r\n";
    // Copied under its whole name, a dotted job's too, numbered before the suffix.
    for (const QString& name : {QStringLiteral("P1_Gloss-2026121507560001"), QStringLiteral("Run.1-2026121507560001")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = measurements + QLatin1Char('/') + name + QStringLiteral(".cie");
        write(path, cie);
        chooseNew(ui->radioButtonUseLoadMeasurement);
        ui->lineEditMeasurement->setText(path);
        EXPECT_TRUE(leaveReference()) << messages.join('|').toStdString();
        // Only the last suffix is split off: Run.1-2026121507560001.cie becomes
        // Run.1-2026121507560001-1.cie, with the dot in the job name left alone.
        EXPECT_EQ(property(QStringLiteral("VLTReferenceFile")), QStringLiteral("VLTReferences/") + name + QStringLiteral("-1.cie"));
        ReferenceFile stored;
        ASSERT_TRUE(stored.load(QFile::encodeName(references + QLatin1Char('/') + name + QStringLiteral("-1.cie")).toStdString()));
        ASSERT_EQ(stored.sets.size(), std::size_t(ChartRows.size()));
        EXPECT_DOUBLE_EQ(stored.sets[1]->labL, 48.5);
    }
}

TEST_F(ReferenceStepTest, ACrpcFileFittedToTheChartCarriesItsLabValues)
{
    buildWithChart(true);
    QList<QList<double>> crpcRows;
    // Nine cyan and magenta mixes at 0, 50 and 100, with L = 50 + C/10, a = M/4 and a fixed b.
    // With the two solids below that makes eleven patches, so the fit has to pick the chart's four
    // out of them.
    for (int c = 0; c <= 100; c += 50)
        for (int m = 0; m <= 100; m += 50)
            crpcRows.append({double(c), double(m), 0, 0, 50.0 + c / 10.0, double(m) / 4, -1.5});
    crpcRows.append({0, 0, 100, 0, 90.25, -4.5, 91.75});
    crpcRows.append({0, 0, 0, 100, 17.5, 0.5, -0.25});
    const QString crpc = home.path() + QStringLiteral("/own/press.txt");
    write(crpc, cgats(crpcRows));

    chooseNew(ui->radioButtonAdaptCRPC);
    ui->lineEditMeasurement->setText(crpc);
    EXPECT_TRUE(leaveReference()) << messages.join('|').toStdString();
    EXPECT_EQ(property(QStringLiteral("VLTReferenceFile")), QStringLiteral("VLTReferences/press-1.txt"));
    EXPECT_TRUE(temporaryFolders().isEmpty());

    QProcess dump;
    // The copy is read by a separate program, so the check does not depend on the application's
    // own reader.
    dump.start(QStringLiteral(IT8DUMP_PATH), {references + QStringLiteral("/press-1.txt")});
    ASSERT_TRUE(dump.waitForFinished(60000));
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(dump.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QStringList fields = lines.filter(QRegularExpression(QStringLiteral("^field ")));
    // The position among the field lines is also the column within each row line.
    const int l = fields.indexOf(QStringLiteral("field LAB_L"));
    ASSERT_GE(l, 0) << lines.join('\n').toStdString();
    const QStringList rows = lines.filter(QRegularExpression(QStringLiteral("^row ")));
    ASSERT_EQ(rows.size(), ChartRows.size());
    // In chart order. Cyan 100 gives L = 50 + 100/10 = 60 and a = 0; magenta 100 gives L = 50 and
    // a = 100/4 = 25. Yellow and black come straight from their own rows.
    const QList<QList<double>> expected{{60, 0, -1.5}, {50, 25, -1.5}, {90.25, -4.5, 91.75}, {17.5, 0.5, -0.25}};
    for (int i = 0; i < rows.size(); ++i) {
        // The first four characters are the "row " label.
        const QStringList values = rows[i].mid(4).split(QLatin1Char('\t'));
        for (int v = 0; v < 3; ++v)
            EXPECT_DOUBLE_EQ(values.value(l + v).toDouble(), expected[i][v]) << i << ' ' << v;
    }
}

TEST_F(ReferenceStepTest, AnExistingReferenceIsCheckedAndOnlyTheLastFailureReported)
{
    buildWithChart(true);
    job()->setValue(QStringLiteral("ReferenceType"), QStringLiteral("1"));
    job()->setValue(QStringLiteral("VLTReferenceFile"), QStringLiteral("VLTReferences/gone-1.txt"));
    // Now both the job's copy and the chart's file are absent. Two checks can fail, but a single
    // message is expected, the one about the chart.
    QFile::remove(Utils::GetReferencesFolder(Utils::VltKind) + QStringLiteral("/chart.txt"));
    reference->enterStep();
    EXPECT_FALSE(ui->radioButtonUseChartRef->isEnabled());
    messages.clear();
    EXPECT_FALSE(leaveReference());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Chart reference file '"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("' could not be loaded.")));

    // With both files back the same step can be left without entering it again, so the files are
    // looked up at each leave.
    write(Utils::GetReferencesFolder(Utils::VltKind) + QStringLiteral("/chart.txt"), cgats(ChartRows));
    write(references + QStringLiteral("/gone-1.txt"), cgats(ChartRows));
    messages.clear();
    EXPECT_TRUE(leaveReference()) << messages.join('|').toStdString();
}

TEST_F(ReferenceStepTest, ATemplateReferencePresetsLoadFileInBlue)
{
    buildWithChart(false);
    ChartTemplate chosen;
    // The template key is in lower case, while the job property it fills is spelled
    // VLTReferenceFile.
    chosen.values.append({QStringLiteral("vltreferencefile"), QStringLiteral("VLTReferences/preset-1.txt")});
    wizard->jobTemplate = &chosen;
    reference->loadFromTemplate();
    // The template is a local of this test, so the wizard must not keep a pointer to it beyond
    // this scope.
    wizard->jobTemplate = nullptr;
    EXPECT_TRUE(ui->radioButtonUseLoadMeasurement->isChecked());
    EXPECT_EQ(ui->radioButtonUseLoadMeasurement->styleSheet(), QStringLiteral("color: blue;"));
    EXPECT_TRUE(ui->lineEditMeasurement->isEnabled());
    EXPECT_EQ(ui->lineEditMeasurement->text(), QStringLiteral("VLTReferences/preset-1.txt"));
    EXPECT_EQ(property(QStringLiteral("ReferenceType")), QStringLiteral("3"));
    EXPECT_EQ(property(QStringLiteral("VLTReferenceFile")), QStringLiteral("VLTReferences/preset-1.txt"));
}

// The charts the program ships carry Lab values beside their device values, so that a new user's job
// on one of them can be judged against the chart's own reference from the start.
TEST_F(ReferenceStepTest, EveryShippedChartsReferenceCanBeTheJobsReference)
{
    ShippedCharts::installMissing();
    for (const QString chart : {QStringLiteral("Tessora CMYK 100"), QStringLiteral("Tessora CMYK 200"), QStringLiteral("Tessora RGB 100")}) {
        SCOPED_TRACE(chart.toStdString());
        // Each round builds a new job, which is why the step is fetched again below.
        // buildWithChart() is not used, as it would put its own four-patch chart in place of the
        // shipped one.
        build(QStringLiteral("QUENVARI_VLT"), false);
        ReferenceFile shipped;
        ASSERT_TRUE(shipped.load((Utils::GetReferencesFolder(Utils::VltKind) + QLatin1Char('/') + chart + QStringLiteral(".txt")).toStdString()));
        ASSERT_TRUE(shipped.hasLab);
        ASSERT_GE(shipped.sets.size(), 100u);
        // Printed colours: the paper among them, the darkest patch far below it.
        double darkest = 100.0, lightest = 0.0;
        for (const auto& set : shipped.sets) {
            darkest = std::min(darkest, double(set->labL));
            lightest = std::max(lightest, double(set->labL));
        }
        EXPECT_GT(lightest, 90.0);
        EXPECT_LT(darkest, 35.0);
        Utils::WriteRecordText(job()->target->Reference_File_Name, QStringLiteral("References/") + chart + QStringLiteral(".txt"));
        job()->target->Number_of_Patches = int(shipped.sets.size());
        reference = page->referenceStep();
        wizard->lastMoveBackward = false;
        reference->enterStep();
        // Checked first because setChecked() works on a disabled button too and would hide a chart
        // that the step had turned down.
        ASSERT_TRUE(ui->radioButtonUseChartRef->isEnabled());
        ui->radioButtonUseChartRef->setChecked(true);
        reference->OnUseReference();
        EXPECT_TRUE(leaveReference()) << messages.join('|').toStdString();
        EXPECT_EQ(property(QStringLiteral("ReferenceType")), QStringLiteral("1"));
        EXPECT_EQ(property(QStringLiteral("VLTReferenceFile")), QStringLiteral("VLTReferences/") + chart + QStringLiteral("-1.txt"));
    }
}
