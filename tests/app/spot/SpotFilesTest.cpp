// The spot list stored with the job and the spot exports, read back by outside readers: the native
// file through the panel, the CGATS exports by Little CMS's IT8 reader, the record bytes by python.
#include "SpotPanelFixture.h"

#include "evaluation/TargetUtil.h"
#include "foundation/RecordText.h"
#include "foundation/ReservedFileName.h"
#include "spot/ReplacedExportFiles.h"

#include "kandrel/target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>

namespace {

// Feeds input to the program's standard input and returns its standard output followed by its
// standard error, decoded as UTF-8. When the program can't be started the result is empty and
// *exitCode keeps its old value, which is why callers preset it to -1.
QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr, const QByteArray& input = {})
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return {};
    process.write(input);
    // Closing the channel gives the program an end of file, so one that reads its standard input
    // to the end can finish, also when input is empty.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitCode();
    // Standard error is appended so that a failed assertion which prints the result also shows the
    // program's own message.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Adds to the panel fixture the two ways spots get into a target's rows: storeSpots writes a list
// to disk for enter() to load, fillRows copies the panel's current list into the spot target
// before an export. Tests that call fillRows release those rows themselves with
// Zudiruv_FreeTarget.
class SpotFiles : public SpotPanelFixture {
protected:
    // A stored spot list of `count` spots named Spot 1.. with the maker information given, in the
    // job's measurements folder or under the path given (without ".bin").
    void storeSpots(int count, const char* makerInformation, const QString& path = QString())
    {
        // One column and count rows, so spot i lies at Row_Table[i][0]. The dimensions have to be
        // set before Zudiruv_InitTarget, which allocates the table from them.
        ZudiruvTarget stored{};
        stored.Patches_X = 1;
        stored.Patches_Y = count;
        stored.Number_of_Pages = 1;
        stored.Number_of_Patches = count;
        ASSERT_EQ(Zudiruv_InitTarget(&stored), 1);
        std::strcpy(stored.Job_Text, makerInformation);
        for (int i = 0; i < count; ++i) {
            ZudiruvData& p = stored.Row_Table[i][0];
            // Each spot has values of its own, so a test can tell which one it got: i = 11 gives
            // L* 20 + 5 * 11 = 75, a* 11, b* -11, the name "Spot 12" and a time 11 minutes after
            // the first. The record is copied into the row, the one from spot() goes at the end of
            // the statement.
            p = *spot(20.0 + 5 * i, i, -i, QStringLiteral("Spot %1").arg(i + 1).toUtf8().constData(), 1797249600 + 60 * i);
        }
        // QFileInfo only splits the path here: the part before the last slash is the folder, the
        // rest the file name. The extension is passed on its own, so a path that already ended in
        // ".bin" would get it twice.
        const QFileInfo file(path.isEmpty() ? manager->measurementsFolder(true) + u'/' + job->name : path);
        EXPECT_TRUE(TargetUtil::saveMeasurement(file.path(), file.fileName(), QStringLiteral("bin"), &stored));
        Zudiruv_FreeTarget(&stored);
    }

    // The spot target's rows from the list, one spot a row, as the finalize step fills them.
    void fillRows()
    {
        // Allocating the rows resets Named_Samples, so a test that wants names in its exports sets
        // the flag after this call. The table is a copy: spots added to the panel later are not in
        // it until it is filled again.
        ZudiruvTarget* target = panel->spotTarget();
        const int count = int(panel->spotList().size());
        target->Patches_X = 1;
        target->Patches_Y = count;
        target->Number_of_Pages = 1;
        target->Number_of_Patches = count;
        ASSERT_EQ(Zudiruv_InitTarget(target), 1);
        for (int i = 0; i < count; ++i)
            target->Row_Table[i][0] = *panel->spotList()[std::size_t(i)];
    }
};

// Reference_Patch counts from 1 and the panel's index from 0, so 12 must come back as index 11.
// With 13 spots the reference is not the last one, which keeps it apart from the spot that is
// checked after loading.
TEST_F(SpotFiles, AStoredListWithReferencePatch12MarksTheTwelfthSpot)
{
    storeSpots(13, "Paper=Gloss,Reference_Patch=12");
    enter();
    ASSERT_EQ(panel->itemCount(), 13);
    ASSERT_EQ(panel->spotList().size(), 13u);
    EXPECT_EQ(panel->referencePatchIndex(), 11);
    EXPECT_TRUE(panel->itemAt(11)->form().setReference->isChecked());
    // The reference keeps its red border though the last spot is the checked one.
    EXPECT_TRUE(panel->itemAt(11)->styleSheet().contains(QStringLiteral("2px solid rgb(255,0,0)")));
    EXPECT_TRUE(panel->itemAt(12)->isChecked());
    EXPECT_FALSE(panel->itemAt(0)->form().setReference->isChecked());
    EXPECT_EQ(panel->itemAt(4)->form().spotName->text(), QStringLiteral("Spot 5"));
    // The reference's L* is that of the spot at index 11: 20 + 5 * 11 = 75. An index off by one
    // would give 70 or 80.
    EXPECT_DOUBLE_EQ(SpotReference::spotReferenceLab[0], 75.0);
    EXPECT_FALSE(panel->ui.labelDeltaE->isHidden());
    EXPECT_EQ(panel->diagram()->spectrumCount(), 2);
    EXPECT_TRUE(job->spotMeasurementsPending); // a loaded list counts as unsaved
    // Loading leaves the number of patches in the spot target but no rows. The records live in
    // spotList(), and the rows are built from it only for an export.
    EXPECT_EQ(panel->spotTarget()->Number_of_Patches, 13);
    EXPECT_EQ(panel->spotTarget()->Row_Table, nullptr);
}

// Two lists are stored, 2 spots under the job's output file name and 5 in the measurements folder,
// so the size of the loaded list tells which file was read. Reference_Patch=2 becomes index 1.
TEST_F(SpotFiles, ACommandLineRunReadsTheOutputFileNameOfTheJob)
{
    // The blank and the non-ASCII letter check that the path survives its way through the record's
    // text field and back.
    const QString output = baseFolder() + QStringLiteral("/Runs/Spots ä/press run");
    storeSpots(2, "Reference_Patch=2", output);
    storeSpots(5, "");
    ASSERT_TRUE(Utils::WriteRecordText(job->target->Output_File_Name, output));
    // Set before enter(), since the stored list is loaded on entering.
    wizard->commandLineRun = true;
    enter();
    ASSERT_EQ(panel->spotList().size(), 2u);
    EXPECT_EQ(panel->referencePatchIndex(), 1);
}

// The job gets rows of its own first, 3 rows of 2 patches, to show that the spot target takes over
// plain settings such as Display_Values but not the pointer to the rows. Two owners of one table
// would free it twice or read it after it was freed.
TEST_F(SpotFiles, WithoutTheFileTheListIsEmptyAndTheJobKeepsItsRows)
{
    job->target->Patches_X = 2;
    job->target->Patches_Y = 3;
    job->target->Number_of_Pages = 1;
    job->target->Number_of_Patches = 6;
    ASSERT_EQ(Zudiruv_InitTarget(job->target), 1);
    // The last patch of the table, row 2 of 3 and column 1 of 2, is the mark that is read again
    // once the panel has been deleted.
    job->target->Row_Table[2][1].Lab_L = 42.0;
    job->target->Display_Values = 5;
    enter();
    EXPECT_TRUE(panel->spotList().empty());
    EXPECT_EQ(panel->itemCount(), 0);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(job->spotMeasurementsPending);
    ASSERT_NE(panel->spotTarget(), nullptr);
    EXPECT_EQ(panel->spotTarget()->Row_Table, nullptr);
    EXPECT_EQ(panel->spotTarget()->Display_Values, 5);
    // The panel goes; the job's rows stay its own (ASan checks every byte here).
    wizard->job = nullptr;
    delete wizard;
    // The fixture's member gets a live wizard again in place of the deleted one.
    wizard = new HostWizard(window.get(), [](GBaseWizard* w) { return new DummyStep(QStringLiteral("x"), w); });
    // If deleting the panel had released the job's rows, this would read freed memory.
    EXPECT_EQ(job->target->Row_Table[2][1].Lab_L, 42.0);
    Zudiruv_FreeTarget(job->target);
}

// Two kinds of export, Lab and CxF, are switched on and each is written under the plain and the
// dated name, which makes four files. The names include Cyrillic letters and a blank, so that
// encoding and quoting are tested too.
TEST_F(SpotFiles, TheExportsAreWrittenUnderBothNamesAndReadByOutsideReaders)
{
    enter();
    ZudiruvTarget* target = panel->spotTarget();
    target->Save_Lab = 1;
    target->Save_CxF = 1;
    target->Save_XYZ = target->Save_Density = target->Save_Spectral = 0;
    add(spot(40, 1, 2, "Cyan", 1797249600));
    add(spot(50, 3, 4, "Magenta", 1797249660));
    add(spot(55, 5, 6, "Эталон_186", 1797249720));
    add(spot(60, 5, 6, "Gelb ä", 1797253261));
    fillRows();
    target->Named_Samples = 1; // after the rows: allocating them resets it
    const QString folder = baseFolder() + QStringLiteral("/Spot/Exports");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(panel->saveSpotExports(folder, QStringLiteral("Press"), QStringLiteral(".txt")));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    // The date in the name is that of the last spot, 3661 seconds after the first, so a stamp
    // taken from any other spot would give a different name.
    const QString dated = QStringLiteral("Press-") + SpotTexts::exportTimeStamp(1797253261);
    // In the order QDir::Name returns them: the dated names come first because '-' sorts before
    // '.'.
    const QStringList expected{dated + QStringLiteral(".cxf"), dated + QStringLiteral(".lab.txt"),
                               QStringLiteral("Press.cxf"), QStringLiteral("Press.lab.txt")};
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& name : {dated, QStringLiteral("Press")}) {
        // Preset to a failure, because run() leaves the code alone when the program doesn't start.
        int code = -1;
        const QString dump = run(QStringLiteral(IT8DUMP_PATH), {folder + u'/' + name + QStringLiteral(".lab.txt")}, &code);
        ASSERT_EQ(code, 0) << dump.toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("sets 4\n"))) << dump.toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("field SAMPLE_NAME\n")));
        EXPECT_TRUE(dump.contains(QStringLiteral("field DATE_MEASURED\n"))) << dump.toStdString();
        // Whole names, the Cyrillic and the Latin one with its blank (a quoted value in the file).
        for (const QString& sample : {QStringLiteral("Magenta"), QStringLiteral("Эталон_186"), QStringLiteral("Gelb ä")})
            EXPECT_TRUE(dump.contains(QStringLiteral("\t") + sample + QStringLiteral("\t")) || dump.contains(sample + u'\n'))
                << sample.toStdString() << "\n" << dump.toStdString();
        const QString xml = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                QStringLiteral(CXF3_SCHEMA), folder + u'/' + name + QStringLiteral(".cxf")}, &code);
        EXPECT_EQ(code, 0) << xml.toStdString();
    }
    // The target records the dated path without an extension, not the plain one that the next save
    // under this name writes again.
    EXPECT_EQ(Utils::ReadRecordText(target->Output_File_Name), folder + u'/' + dated);
    Zudiruv_FreeTarget(target);
}

// A spot typed in by hand has L*a*b* and XYZ but no spectrum or densities: the Lab and XYZ files list
// every spot, the spectral and density files only the measured one, and its CxF object carries no
// spectrum; every file is read by Little CMS's IT8 reader and the CxF3 schema.
TEST_F(SpotFiles, AHandTypedSpotIsWrittenWithWhatItHasOnly)
{
    enter();
    ZudiruvTarget* target = panel->spotTarget();
    target->Save_Lab = target->Save_XYZ = target->Save_Spectral = target->Save_Density = target->Save_CxF = 1;
    target->Density = 0;
    add(spot(40, 1, 2, "Measured", 1797249600));
    // Stands for the typed spot: L*a*b* from the call, XYZ set below, and a spectrum of zeros,
    // which the exports treat as no spectrum.
    auto typed = spot(45.5, 60.25, -30.5, "Typed", 1797249660);
    std::fill(std::begin(typed->Spectrum), std::end(typed->Spectrum), 0.0);
    typed->XYZ[0] = 22.1;
    typed->XYZ[1] = 14.8;
    typed->XYZ[2] = 33.4;
    // The panel takes ownership, so typed must not be used after this line.
    add(std::move(typed));
    fillRows();
    target->Named_Samples = 1;
    const QString folder = baseFolder() + QStringLiteral("/Spot/Typed");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(panel->saveSpotExports(folder, QStringLiteral("Press"), QStringLiteral(".txt")));

    int texts = 0;
    // The filter takes the plain names only: in the dated ones "Press" is followed by '-', not by
    // a dot.
    for (const QString& file : QDir(folder).entryList({QStringLiteral("Press.*")}, QDir::Files)) {
        SCOPED_TRACE(file.toStdString());
        int code = -1;
        const QString path = folder + u'/' + file;
        if (file.endsWith(QStringLiteral(".cxf"))) {
            const QString xml = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                    QStringLiteral(CXF3_SCHEMA), path}, &code);
            EXPECT_EQ(code, 0) << xml.toStdString();
            QFile cxf(path);
            ASSERT_TRUE(cxf.open(QIODevice::ReadOnly));
            const QByteArray content = cxf.readAll();
            // The blank after the element name keeps longer names that begin with "Object" out of
            // the count.
            EXPECT_EQ(content.count("<cc:Object "), 2);
            EXPECT_EQ(content.count("Spectrum StartWL"), 1) << "the typed spot has no spectrum";
            continue;
        }
        ++texts;
        const QString dump = run(QStringLiteral(IT8DUMP_PATH), {path}, &code);
        ASSERT_EQ(code, 0) << dump.toStdString();
        // The kind of a file is told from its fields, not from its name. One with spectral or
        // density columns must hold 1 set and not mention the typed spot, a Lab or XYZ one must
        // hold 2 sets and mention it.
        const bool measuredOnly = dump.contains(QStringLiteral("field SPECTRAL_380")) || dump.contains(QStringLiteral("field D_RED"));
        EXPECT_TRUE(dump.contains(measuredOnly ? QStringLiteral("sets 1\n") : QStringLiteral("sets 2\n"))) << dump.toStdString();
        EXPECT_EQ(dump.contains(QStringLiteral("Typed")), !measuredOnly) << dump.toStdString();
        if (dump.contains(QStringLiteral("field XYZ_X")))
            EXPECT_TRUE(dump.contains(QStringLiteral("22.1"))) << dump.toStdString();
    }
    // Lab, XYZ, spectral and density; the CxF file was left out of the count by the continue.
    // Without this a file that was not written would go unnoticed, as the loop only checks the
    // files it finds.
    EXPECT_EQ(texts, 4);
    Zudiruv_FreeTarget(target);
}

// A save whose spots were all typed in by hand writes no spectral and no density file: the ones of the
// earlier save under the job's name go, so that the name's files describe this save alone; the
// earlier save keeps its own files under its time.
TEST_F(SpotFiles, ASaveOfTypedSpotsLeavesNoSpectralOrDensityFileOfTheSaveBefore)
{
    enter();
    ZudiruvTarget* target = panel->spotTarget();
    // Needed before both saves, so that the second one asks for spectral and density files too and
    // their absence comes from its spots, not from a flag.
    const auto flagsAll = [&] {
        target->Save_Lab = target->Save_XYZ = target->Save_Spectral = target->Save_Density = target->Save_CxF = 1;
        target->Density = 0;
    };
    const auto typed = [&](const char* name, qint32 time) {
        auto record = spot(45.5, 60.25, -30.5, name, time);
        std::fill(std::begin(record->Spectrum), std::end(record->Spectrum), 0.0);
        return record;
    };
    flagsAll();
    add(spot(40, 1, 2, "Measured", 1797249600));
    add(typed("Typed", 1797249660));
    fillRows();
    target->Named_Samples = 1;
    const QString folder = baseFolder() + QStringLiteral("/Spot/Again");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The extension is given without its dot here and with it in the tests above; both lead to
    // names such as "Press.lab.txt".
    ASSERT_TRUE(panel->saveSpotExports(folder, QStringLiteral("Press"), QStringLiteral("txt")));
    const QString firstDated = QStringLiteral("Press-") + SpotTexts::exportTimeStamp(1797249660);
    QFile firstDensity(folder + u'/' + firstDated + QStringLiteral(".den.txt"));
    ASSERT_TRUE(firstDensity.open(QIODevice::ReadOnly));
    // Read before the second save, to be compared at the end with what the dated file then holds.
    const QByteArray firstDensityBytes = firstDensity.readAll();
    firstDensity.close();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Press.spd.txt")));

    // The two rows of the first save are released before fillRows allocates a table for one. The
    // list is cleared as well, otherwise the measured spot would be exported again.
    Zudiruv_FreeTarget(target);
    panel->clearSpotList();
    add(typed("Typed_again", 1797253200));
    fillRows();
    target->Named_Samples = 1;
    flagsAll();
    ASSERT_TRUE(panel->saveSpotExports(folder, QStringLiteral("Press"), QStringLiteral("txt")));
    const QString secondDated = QStringLiteral("Press-") + SpotTexts::exportTimeStamp(1797253200);

    // Five dated files of the first save, three of the second and three under the plain name.
    // Press.spd.txt and Press.den.txt are missing from the list, although the first save wrote
    // them.
    const QStringList expected{firstDated + QStringLiteral(".cxf"), firstDated + QStringLiteral(".den.txt"),
        firstDated + QStringLiteral(".lab.txt"), firstDated + QStringLiteral(".spd.txt"), firstDated + QStringLiteral(".xyz.txt"),
        secondDated + QStringLiteral(".cxf"), secondDated + QStringLiteral(".lab.txt"), secondDated + QStringLiteral(".xyz.txt"),
        QStringLiteral("Press.cxf"), QStringLiteral("Press.lab.txt"), QStringLiteral("Press.xyz.txt")};
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& file : {QStringLiteral("Press.lab.txt"), QStringLiteral("Press.xyz.txt")}) {
        int code = -1;
        const QString dump = run(QStringLiteral(IT8DUMP_PATH), {folder + u'/' + file}, &code);
        ASSERT_EQ(code, 0) << dump.toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("sets 1\n"))) << dump.toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("Typed_again"))) << dump.toStdString();
    }
    QFile kept(folder + u'/' + firstDated + QStringLiteral(".den.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), firstDensityBytes) << "the earlier save keeps its own files";
    Zudiruv_FreeTarget(target);
}

// The folder length is the least number of UTF-8 bytes the whole folder path is filled up to; the
// extension length doesn't count the dot.
struct RefusedCase {
    int folderLength;
    int extensionLength;
};

// SpotFiles already is a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second test base class.
class RefusedExport : public SpotFiles, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedExport, AnOverLongNameWritesNothingAndSaysSo)
{
    enter();
    add(spot(40, 1, 2, "Cyan"));
    fillRows();
    // Multi-byte characters: the limit is in bytes of UTF-8.
    const QString root = baseFolder() + QStringLiteral("/Spot/");
    // Each added letter is 2 bytes in UTF-8, so the path ends at the wanted length or one byte
    // above it. In characters it stays well below, so a check that counted characters would let it
    // pass.
    QString folder = root;
    while (folder.toUtf8().size() < GetParam().folderLength)
        folder += QStringLiteral("ä");
    const QString extension = QStringLiteral(".") + QString(GetParam().extensionLength, u'x');
    // The whole array is kept, not just the text up to its zero, so a refused save that wrote even
    // behind the end of the text would be noticed.
    const QByteArray before(panel->spotTarget()->Output_File_Name, sizeof panel->spotTarget()->Output_File_Name);
    EXPECT_FALSE(panel->saveSpotExports(folder, QStringLiteral("Press"), extension));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Nothing was exported"))) << boxes[0].toStdString();
    // The refusal has to come before anything is created: neither the folder nor a file beside it
    // may exist.
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(QDir(root).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QByteArray(panel->spotTarget()->Output_File_Name, sizeof panel->spotTarget()->Output_File_Name), before);
    Zudiruv_FreeTarget(panel->spotTarget());
}

// With "/Press" the first folder gives at least 526 bytes. The second gives 501 or 502, and only
// '-' and the 14 digits of the time bring it to 516 or 517, so both names have to be checked
// before the first file is written. In the third the folder is short and the extension is what is
// refused.
INSTANTIATE_TEST_SUITE_P(Limits, RefusedExport, ::testing::Values(
    RefusedCase{520, 3},  // the plain name is too long
    RefusedCase{495, 3},  // only the dated name (15 more bytes) is too long
    RefusedCase{100, 29}));

// Sixteen characters of 4 bytes are 64 bytes in UTF-8, far more than the name's field holds. The
// name must be cut between two characters and must not run into the time that follows it in the
// record.
TEST_F(SpotFiles, ANameOfFourByteCharactersEndsBeforeTheTimeInTheStoredBytes)
{
    enter();
    PatchItem* item = add(spot(40, 1, 2, "x", 1797249600));
    QString name;
    for (int i = 0; i < 16; ++i)
        name += QString::fromUcs4(U"\U0001F3A8", 1);
    item->form().spotName->setText(name);
    // Setting the text from code doesn't emit this signal, so the test emits it as the end of
    // typing would.
    emit item->form().spotName->editingFinished();

    QTemporaryFile bytes;
    ASSERT_TRUE(bytes.open());
    bytes.write(reinterpret_cast<const char*>(panel->spotList()[0].get()), sizeof(ZudiruvData));
    // Closing flushes the bytes for the other process; the file itself stays until the object
    // goes.
    bytes.close();
    // Reads the record by fixed offsets, independent of the C++ struct: 20 bytes of name from
    // 7872, then the time as a little-endian 32-bit number at 7892. A name cut inside a character
    // makes decode() raise an error, and the script ends with a non-zero code.
    const QString script = QStringLiteral(
        "import struct,sys\n"
        "data=open(sys.argv[1],'rb').read()\n"
        "name=data[7872:7892].split(b'\\0')[0]\n"
        "text=name.decode('utf-8')\n"
        "(time,)=struct.unpack_from('<i',data,7892)\n"
        "print(len(name),len(text),time)\n");
    int code = -1;
    const QString out = run(QStringLiteral(TESSORA_PYTHON), {QStringLiteral("-c"), script, bytes.fileName()}, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    // Four whole characters of 4 bytes are kept. A fifth would fill all 20 bytes and leave no room
    // for the closing zero. The unchanged time shows that nothing was written past the name.
    EXPECT_EQ(out.trimmed(), QStringLiteral("16 4 1797249600"));
}


// A save under a job's name sets aside the files of that very name alone: its whole name, dots and
// all. Saving "A.B" leaves job A's, A-1's, a's and A.B.C's files where they are, and the files it
// set aside come back when the save fails.
TEST(SpotReplacedFiles, ASaveSetsAsideTheFilesOfItsWholeNameAlone)
{
    // Each row gives a stem and extension as a save would pass them, the measurement the files
    // belong to, and some paths that must be among the candidates. The list is not complete; the
    // loop below checks the remaining candidates by their measurement name.
    const struct {
        const char* stem;
        const char* extension;
        const char* measurement;
        QStringList some;
    } names[] = {
        {"/m/A.B", "txt", "A.B", {"/m/A.B.txt", "/m/A.B.lab.txt", "/m/A.B.spd.txt", "/m/A.B.cxf"}},
        {"/m/A.B-20261201100000", ".txt", "A.B-20261201100000", {"/m/A.B-20261201100000.txt", "/m/A.B-20261201100000.cxf"}},
        {"/m/Run.1", "csv", "Run.1", {"/m/Run.1.csv", "/m/Run.1.lab.csv", "/m/Run.1.cxf"}},
        // Only an extension of a text export is the library's to split off.
        {"/m/X.txt", "txt", "X", {"/m/X.txt", "/m/X.lab.txt", "/m/X.cxf"}},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.stem);
        const QStringList candidates = ReplacedExportFiles::candidates(QString::fromUtf8(name.stem), QString::fromUtf8(name.extension));
        for (const QString& path : name.some)
            EXPECT_TRUE(candidates.contains(path)) << path.toStdString();
        // Each is of the save's own measurement (a ".csv" export is of none the lists know).
        for (const QString& path : candidates) {
            const QString measurement = Utils::MeasurementNameOfFile(QFileInfo(path).fileName());
            EXPECT_TRUE(measurement.isEmpty() || measurement == QString::fromUtf8(name.measurement)) << path.toStdString();
        }
    }

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Near misses of "A.B": the name without its last part, with one more part, with a dash, in
    // small letters, and with a longer last part.
    const QStringList others{"A.txt", "A.lab.txt", "A.cxf", "A.B.C.txt", "A.B.C.cxf", "A-1.cxf", "a.b.cxf", "A.Bx.cxf"};
    const QStringList own{"A.B.txt", "A.B.lab.txt", "A.B.cxf"};
    for (const QString& file : others + own) {
        QFile written(folder.filePath(file));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(file.toUtf8());
    }
    const auto present = [&] {
        // Sorted again in plain QString order, where capitals come before small letters, so that
        // it can be compared with lists sorted the same way.
        QStringList files = QDir(folder.path()).entryList(QDir::Files);
        files.sort();
        return files;
    };
    QStringList all = others + own;
    all.sort();
    {
        // The constructor moves the files out of the way. Leaving the block without commit() is
        // the failed save, and the destructor puts them back.
        ReplacedExportFiles failed(folder.filePath(QStringLiteral("A.B")), QStringLiteral("txt"));
        for (const QString& file : own)
            EXPECT_FALSE(QFileInfo::exists(folder.filePath(file))) << file.toStdString() << " is set aside";
        for (const QString& file : others)
            EXPECT_TRUE(QFileInfo::exists(folder.filePath(file))) << file.toStdString() << " is another job's";
    }
    EXPECT_EQ(present(), all) << "a save that fails gets its earlier files back";
    {
        ReplacedExportFiles saved(folder.filePath(QStringLiteral("A.B")), QStringLiteral("txt"));
        // After commit() the destructor no longer restores anything: the earlier files are gone
        // for good and only the other jobs' files remain.
        saved.commit();
    }
    QStringList left = others;
    left.sort();
    EXPECT_EQ(present(), left);
}

} // namespace
