// The unit explorer against the simulated unit: its listings, the walk over both trees, deleting
// and creating on the unit, copies both ways with cancel, the measurement import, the job export,
// formatting, and the names that must not leave their folder.
#include "NoxExplorerFixture.h"

#include "nox/Format.h"
#include "nox/NoxListing.h"
#include "nox/Nox_Dialog.h"

#include "jobs/Job.h"
#include "foundation/Logs.h"
#include "foundation/RecordText.h"

#include "kandrel/errors.h"
#include "kandrel/files.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

namespace {

// Upper-case hex, so that it compares directly with the digest the simulator reports. A file that
// cannot be opened gives a null string, which equals neither a digest nor the simulator's "none".
QString md5Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex().toUpper());
}

// The prefix puts the kind beside the name, so one list comparison checks kind, name and order
// together.
QStringList entryTexts(const FileEntries& entries)
{
    QStringList texts;
    for (const FileEntry& e : entries)
        texts << (e.isDirectory ? QStringLiteral("D:") : QStringLiteral("F:")) + e.name;
    return texts;
}

} // namespace

TEST(NoxListingReply, ReadsFoldersFilesAndOddLines)
{
    struct Case {
        const char* reply;
        QStringList entries;
    };
    // Lines end with a carriage return, and a last piece without one is dropped. The name follows
    // the first <DIR> or the byte count, in either spelling of "bytes", and runs of blanks in it
    // shrink to one. A line with neither marker loses its first six characters, so ABCDEFGHIJ
    // gives GHIJ and " OK" gives an empty name. A bare OK or an empty line gives no entry.
    const Case cases[] = {
        {" 1. 2.2024 10:00:00  <DIR>  JOBS\r", {"D:JOBS"}},
        {" 1. 2.2024 10:00:00        12 bytes MY  FILE.TXT\r", {"F:MY FILE.TXT"}},
        {" 1. 2.2024 10:00:00        12 Bytes A.TXT\rOK\r", {"F:A.TXT"}},
        {"ABCDEFGHIJ\r", {"F:GHIJ"}},
        {"X <DIR> Y <DIR> Z\r", {"D:Y <DIR> Z"}},
        {"OK\r\r", {}},
        {" OK\r", {"F:"}},
        {"1 Bytes KEPT\rDROPPED WITHOUT CR", {"F:KEPT"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entryTexts(NoxListing::parseReply(QString::fromLatin1(c.reply))), c.entries) << c.reply;
}

TEST(NoxListingText, CommandsRefuseControlCharactersAndFolderLabelsKeepTheirEnd)
{
    QByteArray out;
    EXPECT_TRUE(NoxListing::commandText("zudiruv_cd ", QStringLiteral("\\A B\\"), out));
    EXPECT_EQ(out, QByteArray("zudiruv_cd \\A B\\\r"));
    // A carriage return closes a command, so one inside a name would split it into two. U+0100 is
    // the first character past Latin-1, which ends at U+00FF.
    for (const QString& bad : {QStringLiteral("a\rb"), QStringLiteral("a\nb"), QStringLiteral("a\x7f"), QStringLiteral("\u0100")})
        EXPECT_FALSE(NoxListing::commandText("zudiruv_delete ", bad, out)) << bad.toStdString();
    // Sixty characters is the limit. One more, and the first is replaced by three dots, which
    // makes the label 63 characters long; exactly sixty stay as they are.
    const QString sixtyOne(61, QLatin1Char('x'));
    EXPECT_EQ(NoxListing::shortFolderText(sixtyOne), QStringLiteral("...") + QString(60, QLatin1Char('x')));
    EXPECT_EQ(NoxListing::shortFolderText(QString(60, QLatin1Char('y'))), QString(60, QLatin1Char('y')));
}

class NoxExplorerTest : public NoxExplorerFixture {};

TEST_F(NoxExplorerTest, LocalListingDropsDotEntriesButKeepsNavigation)
{
    // A dot-folder and a dot-file, so that both kinds are seen to be dropped while "." and ".."
    // stay.
    QDir(local.path()).mkdir(QStringLiteral(".git"));
    ASSERT_TRUE(writeFile(local.path() + QStringLiteral("/notes.txt"), "n"));
    ASSERT_TRUE(writeFile(local.path() + QStringLiteral("/.hidden"), "h"));
    FileEntries entries;
    ASSERT_TRUE(NoxExplorer::listLocalFolder(local.path(), entries));
    EXPECT_EQ(entryTexts(entries), (QStringList{"D:.", "D:..", "F:notes.txt"}));
    // The list still holds three entries from the call before, so this also checks that a failure
    // empties it.
    EXPECT_FALSE(NoxExplorer::listLocalFolder(local.path() + QStringLiteral("/missing"), entries));
    EXPECT_TRUE(entries.isEmpty());
}

TEST_F(NoxExplorerTest, UnitListingReadsMarkersAndHidesSysOutsideAdvancedMode)
{
    ASSERT_EQ(sim.Control("fsput \\A\\x.txt 3"), "ok");
    // The line is passed as hex because it contains blanks, which would split the control command.
    // Its doubled blank comes back as a single one in the list below.
    ASSERT_EQ(sim.Control("fsrawline \\A " + QByteArray(" 1. 2.2024 10:00:00        12 bytes MY  FILE.TXT").toHex().toStdString()), "ok");
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    // NOX and SYS belong to the unit's state after the reset; SYS is there but stays hidden until
    // the box is ticked.
    EXPECT_EQ(names(explorer->ui->listWidgetNoxFS), (QStringList{".", "..", "A", "NOX"}));
    explorer->ui->checkBoxAdvanced->setChecked(true);
    EXPECT_EQ(names(explorer->ui->listWidgetNoxFS), (QStringList{".", "..", "A", "NOX", "SYS"}));
    EXPECT_TRUE(explorer->ui->widgetAdvancedActions->isEnabled());

    enter(*explorer, QStringLiteral("A"));
    EXPECT_EQ(explorer->noxFolder, QStringLiteral("\\A\\"));
    EXPECT_EQ(names(explorer->ui->listWidgetNoxFS), (QStringList{".", "..", "x.txt", "MY FILE.TXT"}));
    EXPECT_EQ(explorer->ui->labelNoxDir->text(), QStringLiteral("\\A\\"));

    // Leaving advanced mode below "\SYS\" returns to the root.
    explorer->noxFolder = QStringLiteral("\\SYS\\");
    // The box emits its signal only on a change, so this step depends on its having been ticked
    // above. The folder was set directly, without a walk, and the handler has to judge it by its
    // path.
    explorer->ui->checkBoxAdvanced->setChecked(false);
    EXPECT_EQ(explorer->noxFolder, QStringLiteral("\\"));
    EXPECT_FALSE(explorer->ui->widgetAdvancedActions->isEnabled());
}

class NoxExplorerSerialTest : public NoxExplorerFixture {
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, which picks the link by this flag.
        serial = true;
        NoxExplorerFixture::SetUp();
    }
};

TEST_F(NoxExplorerSerialTest, AnErrorFollowedBySilenceFailsAfterTheLineWaitWithOnlyNavigationRows)
{
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    prompts.clear();
    // Set directly, because a folder that does not exist has no row to double-click.
    explorer->noxFolder = QStringLiteral("\\MISSING\\");
    QElapsedTimer clock;
    clock.start();
    explorer->BuildNoxList();
    EXPECT_GE(clock.elapsed(), 4000); // the library counts the line wait from its own start
    // The lower bound shows that the listing did not give up at the error line but waited for
    // more. The upper bound keeps the total from growing into a series of such waits.
    EXPECT_LT(clock.elapsed(), 9000);
    EXPECT_EQ(prompts, QStringList{"Communication Error."});
    // The navigation rows survive a failed listing, so the user can still leave the folder.
    EXPECT_EQ(names(explorer->ui->listWidgetNoxFS), (QStringList{".", ".."}));
    EXPECT_FALSE(explorer->busy);
}

TEST_F(NoxExplorerTest, WalkingTheUnitTreeAndARefusedFolderChange)
{
    ASSERT_EQ(sim.Control("fsput \\A\\B\\x.txt 3"), "ok");
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    // At the root there is nothing above, so ".." leaves the folder as it is.
    enter(*explorer, QStringLiteral(".."));
    EXPECT_EQ(explorer->noxFolder, QStringLiteral("\\"));
    enter(*explorer, QStringLiteral("A"));
    enter(*explorer, QStringLiteral("B"));
    EXPECT_EQ(explorer->noxFolder, QStringLiteral("\\A\\B\\"));
    // Empties the transcript, so that commands() returns only what the next step sends.
    sim.Control("clear");
    enter(*explorer, QStringLiteral(".."));
    EXPECT_EQ(explorer->noxFolder, QStringLiteral("\\A\\"));
    for (const QString& c : commands())
        EXPECT_FALSE(c.startsWith(QLatin1String("zudiruv_cd"))) << c.toStdString();

    // The next command, the change into B, gets an error. The explorer then has to keep both the
    // old path and the old rows, or the two would disagree.
    ASSERT_EQ(sim.Control("inject error"), "ok");
    enter(*explorer, QStringLiteral("B"));
    EXPECT_EQ(explorer->noxFolder, QStringLiteral("\\A\\"));
    EXPECT_EQ(names(explorer->ui->listWidgetNoxFS), (QStringList{".", "..", "B"}));
}

TEST_F(NoxExplorerTest, DeleteActsInTheShownFolderNotWhereTheUnitLastStood)
{
    // Both folders hold a file of the same name but of different length, so a delete in the wrong
    // folder would succeed there and be noticed only by checking both.
    ASSERT_EQ(sim.Control("fsput \\A\\x.txt 3"), "ok");
    ASSERT_EQ(sim.Control("fsput \\A\\B\\x.txt 5"), "ok");
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    enter(*explorer, QStringLiteral("A"));
    enter(*explorer, QStringLiteral("B"));
    enter(*explorer, QStringLiteral(".."));
    sim.Control("clear");
    pickNox(*explorer, QStringLiteral("x.txt"));
    answers << QMessageBox::Yes;
    explorer->onDelete();
    EXPECT_EQ(prompts, QStringList{"Warning: Really delete \"x.txt\"?"});
    const QStringList sent = commands();
    const qsizetype cd = sent.indexOf(QStringLiteral("zudiruv_cd \\A\\"));
    const qsizetype del = sent.indexOf(QStringLiteral("zudiruv_delete x.txt"));
    // A missing command has index -1, and any delete would count as coming after it. The folder
    // change must therefore be found before the order is compared.
    ASSERT_GE(cd, 0) << sent.join('|').toStdString();
    EXPECT_GT(del, cd) << sent.join('|').toStdString();
    EXPECT_EQ(unitDigest(QStringLiteral("\\A\\x.txt")), QStringLiteral("none"));
    // The file of the same name one level down must still be there.
    EXPECT_NE(unitDigest(QStringLiteral("\\A\\B\\x.txt")), QStringLiteral("none"));
    EXPECT_EQ(names(explorer->ui->listWidgetNoxFS), (QStringList{".", "..", "B"}));

    // A folder goes with "zudiruv_rmdir" and its bare name.
    pickNox(*explorer, QStringLiteral("B"));
    answers << QMessageBox::Yes;
    explorer->onDelete();
    EXPECT_TRUE(commands().contains(QStringLiteral("zudiruv_rmdir B")));
    // B was not empty: its removal takes the file inside along.
    EXPECT_EQ(unitDigest(QStringLiteral("\\A\\B\\x.txt")), QStringLiteral("none"));
}

TEST_F(NoxExplorerTest, CreatingAFolderWithEmptyOrPathNames)
{
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    // Starts in a folder other than the root, so the new folder has to appear in the list of that
    // folder.
    enter(*explorer, QStringLiteral("NOX"));
    prompts.clear();
    typedNames << QStringLiteral("NEW");
    explorer->onCreateDir();
    EXPECT_EQ(inputLabels, QStringList{"New Directory Name:"});
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_TRUE(names(explorer->ui->listWidgetNoxFS).contains(QStringLiteral("NEW")));

    sim.Control("clear");
    // An empty name is not caught on the computer. The command goes out with nothing after the
    // blank, and the failure shown comes from the exchange with the unit.
    typedNames << QString();
    explorer->onCreateDir();
    EXPECT_TRUE(commands().contains(QStringLiteral("zudiruv_mkdir "))) << commands().join('|').toStdString();
    EXPECT_EQ(prompts, QStringList{"Communication Error."});

    prompts.clear();
    sim.Control("clear");
    // A name that carries a path is refused on the computer, so the loop below must find no
    // command to create it.
    typedNames << QStringLiteral("..\\OUT");
    explorer->onCreateDir();
    EXPECT_EQ(prompts, QStringList{"Error: Invalid directory name."});
    for (const QString& c : commands())
        EXPECT_FALSE(c.startsWith(QLatin1String("zudiruv_mkdir"))) << c.toStdString();
}

TEST_F(NoxExplorerTest, AFolderFetchedAndSentBackMatchesTheUnitTree)
{
    ASSERT_EQ(sim.Control("fsblock 700"), "ok");
    const QStringList files = {"\\A\\one.bin", "\\A\\B\\two.bin", "\\A\\B\\C\\three.bin", "\\A\\four.txt"};
    // The lengths come out as 90, 810, 7290 and 65610 bytes. With blocks of 700 bytes that is one
    // short block for the first file and two for the second (700 and 110), then longer runs, each
    // ending in a partial block.
    int length = 10;
    for (const QString& f : files)
        ASSERT_EQ(sim.Control("fsput " + f.toStdString() + " " + std::to_string(length *= 9)), "ok");
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    pickNox(*explorer, QStringLiteral("A"));
    explorer->onNoxToLocal();
    // The slot returns while the copy runs on the explorer's thread, so the state during a
    // transfer can be looked at here.
    EXPECT_TRUE(explorer->busy);
    EXPECT_FALSE(explorer->ui->buttonExportJob->isEnabled());
    ASSERT_TRUE(transferEnded(*explorer));
    EXPECT_TRUE(explorer->transferResult);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_TRUE(explorer->ui->buttonExportJob->isEnabled());

    // Every unit file under \A has its twin, byte for byte, and nothing else arrived.
    QStringList unitSide, localSide;
    for (const QString& f : unitFiles())
        if (f.startsWith(QLatin1String("\\A\\")))
            unitSide << f.mid(3) + QLatin1Char('=') + unitDigest(f);
    QDirIterator it(local.path() + QStringLiteral("/A"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Three more characters than the folder's path covers the "/A/" as well, so B/two.bin
        // remains. Upper case and backslashes then bring it into the form the unit lists.
        QString relative = path.mid(local.path().size() + 3).toUpper();
        relative.replace(QLatin1Char('/'), QLatin1Char('\\'));
        localSide << relative + QLatin1Char('=') + md5Of(path);
    }
    // The two sides are walked in different orders, so they are sorted before comparing.
    unitSide.sort();
    localSide.sort();
    EXPECT_EQ(localSide, unitSide);
    // Two empty lists would also be equal; the count proves that the comparison had something to
    // compare.
    ASSERT_EQ(unitSide.size(), 4);

    // Back under another name, with a dot-file that stays behind.
    ASSERT_TRUE(QDir(local.path()).rename(QStringLiteral("A"), QStringLiteral("R")));
    ASSERT_TRUE(writeFile(local.path() + QStringLiteral("/R/B/.hidden"), "secret"));
    ASSERT_TRUE(writeFile(local.path() + QStringLiteral("/R/with blank.txt"), "blank"));
    // The folder was renamed behind the explorer's back, and its list has to be rebuilt before the
    // new name can be picked.
    explorer->BuildLocalList();
    pickLocal(*explorer, QStringLiteral("R"));
    explorer->onLocalToNox();
    ASSERT_TRUE(transferEnded(*explorer));
    EXPECT_TRUE(explorer->transferResult);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    QStringList sentBack;
    const QStringList after = unitFiles();
    // Names with a blank are left out because their digest cannot be asked for.
    for (const QString& f : after)
        if (f.startsWith(QLatin1String("\\R\\")) && !f.contains(QLatin1Char(' ')))
            sentBack << f.mid(3) + QLatin1Char('=') + unitDigest(f);
    sentBack.sort();
    // The same names and digests as before show the round trip kept every byte. The dot-file would
    // appear here as a fifth entry if it had been sent.
    EXPECT_EQ(sentBack, unitSide);
    // The simulator's control words cannot carry a blank: the name with one is checked by listing.
    EXPECT_TRUE(after.contains(QStringLiteral("\\R\\WITH BLANK.TXT"))) << after.join('|').toStdString();
}

TEST_F(NoxExplorerTest, ARefusedFolderChangeFailsTheSendAndSendsNothingInto)
{
    QDir(local.path()).mkpath(QStringLiteral("L"));
    ASSERT_TRUE(writeFile(local.path() + QStringLiteral("/L/f.txt"), "f"));
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    pickLocal(*explorer, QStringLiteral("L"));
    // The folder's "zudiruv_mkdir" and "zudiruv_cd" are both answered with "ERROR".
    ASSERT_EQ(sim.Control("inject error 2"), "ok");
    explorer->onLocalToNox();
    ASSERT_TRUE(transferEnded(*explorer));
    // Only the folder change is reported. The refused creation before it is not named, so the
    // failure hangs on whether the unit entered the folder.
    EXPECT_EQ(prompts, QStringList{"Error: Failed sending file/s.\nL/: The unit did not enter the folder"});
    // If the send went on after the refused change, the file would land in the folder where the
    // unit still stood. The whole unit is therefore searched, not just L.
    for (const QString& f : unitFiles())
        EXPECT_FALSE(f.contains(QLatin1String("F.TXT"))) << f.toStdString();
}

TEST_F(NoxExplorerTest, ListedNamesThatWouldLeaveTheFolderWriteNothing)
{
    ASSERT_EQ(sim.Control("fsput \\A\\ok.txt 5"), "ok");
    // These two entries put path steps into what the unit lists as plain names.
    ASSERT_EQ(sim.Control("fsrawname \\A ..\\x"), "ok");
    ASSERT_EQ(sim.Control("fsrawname \\A ..\\..\\..\\x"), "ok");
    // One level below the test's folder, so that the escapes can be located. Taken from in/A, the
    // name ..\x would end in "in", and ..\..\..\x would end beside the test's folder. The walk
    // below covers the first, the last line the second.
    const QString inner = local.path() + QStringLiteral("/in");
    QDir().mkpath(inner);
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    explorer->localFolder = inner + QLatin1Char('/');
    explorer->BuildLocalList();
    pickNox(*explorer, QStringLiteral("A"));
    explorer->onNoxToLocal();
    ASSERT_TRUE(transferEnded(*explorer));
    // Two bad names, but a single box at the end of the transfer.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QLatin1String("Error: Failed getting file/s.\n"))) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QLatin1String("not a plain name"))) << "the message says why";
    // The well-formed file is still fetched; the refusal concerns the bad entries only.
    EXPECT_TRUE(QFile::exists(inner + QStringLiteral("/A/ok.txt")));
    QDirIterator it(local.path(), QDir::Files, QDirIterator::Subdirectories);
    QStringList written;
    while (it.hasNext())
        written << it.next().mid(local.path().size());
    EXPECT_EQ(written, QStringList{"/in/A/ok.txt"});
    // Outside the test's folder other programs may keep a folder of that name; no file may appear.
    EXPECT_FALSE(QFileInfo(QDir::cleanPath(local.path() + QStringLiteral("/../x"))).isFile());
}

TEST_F(NoxExplorerTest, OverwritingAsksAndAFolderIsNeverOverwrittenByAFile)
{
    ASSERT_EQ(sim.Control("fsput \\A\\same 5"), "ok");
    // On the unit "same" is a file, here it is a folder of the same name.
    QDir(local.path()).mkpath(QStringLiteral("A/same"));
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    enter(*explorer, QStringLiteral("A"));
    pickNox(*explorer, QStringLiteral("same"));
    explorer->localFolder = local.path() + QStringLiteral("/A/");
    explorer->onNoxToLocal();
    EXPECT_EQ(prompts, QStringList{"Error: Cannot overwrite directory."});
    // The refusal comes before a transfer starts, so there is nothing to wait for.
    EXPECT_FALSE(explorer->busy);

    prompts.clear();
    explorer->localFolder = local.path() + QLatin1Char('/');
    enter(*explorer, QStringLiteral(".."));
    // Now a folder meets a folder of the same name. That case is not refused outright but asked
    // about, and with no reply queued the answer is No.
    pickNox(*explorer, QStringLiteral("A"));
    explorer->onNoxToLocal(); // answered No
    EXPECT_EQ(prompts, QStringList{"Warning: This action may overwrite local files! Continue?"});
    EXPECT_FALSE(explorer->busy);
}

TEST_F(NoxExplorerTest, CancelStopsOnceAndTheNextTransferStartsClear)
{
    ASSERT_EQ(sim.Control("fsput \\A\\B\\one.bin 100"), "ok");
    ASSERT_EQ(sim.Control("fsput \\A\\two.bin 100"), "ok");
    // In blocks of 64 bytes the large file takes 9375 of them, which leaves time to cancel in the
    // middle. The 100-byte files need just two, 64 and 36 bytes.
    ASSERT_EQ(sim.Control("fsblock 64"), "ok");
    ASSERT_EQ(sim.Control("fsput \\BIG.bin 600000"), "ok");
    ASSERT_EQ(sim.Control("fsput \\SMALL.bin 100"), "ok");
    std::unique_ptr<NoxExplorer> explorer(openExplorer());

    // Cancelled while the unit is slow to list the folder: the library's wait sends the stop.
    sim.Control("clear");
    ASSERT_EQ(sim.Control("inject delay 1 3000"), "ok");
    pickNox(*explorer, QStringLiteral("A"));
    explorer->onNoxToLocal();
    // Cancelling before the listing command has reached the unit would test another path. The
    // transcript is watched until the command appears; the length check guards the access to its
    // third field.
    ASSERT_TRUE(sim.WaitForTranscript([](const auto& entries) {
        for (const auto& e : entries)
            if (e.size() > 2 && e[0] == "cmd" && e[2].rfind("zudiruv_lsp", 0) == 0)
                return true;
        return false;
    }));
    // Queued beforehand, because the question is asked and answered inside onCancel itself.
    answers << QMessageBox::Yes;
    explorer->onCancel();
    ASSERT_TRUE(transferEnded(*explorer));
    EXPECT_EQ(prompts, (QStringList{"Warning: Really cancel transmission?", "Action cancelled/s."}));
    // The flag belongs to the library and outlives the transfer. Left set, it would stop the next
    // one as well.
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0);
    // The cancelled wait and the end of the transfer must not both send the stop.
    EXPECT_EQ(commands().count(QStringLiteral("STOP")), 1) << commands().join('|').toStdString();
    EXPECT_FALSE(QFile::exists(local.path() + QStringLiteral("/A/two.bin")));

    // Cancelled between the blocks of a long file.
    prompts.clear();
    pickNox(*explorer, QStringLiteral("BIG.bin"));
    explorer->onNoxToLocal();
    // A value above zero means that data has arrived, so the cancel falls inside the file and not
    // before it.
    ASSERT_TRUE(waitUntil([&] { return explorer->ui->progressBar->value() > 0; }));
    answers << QMessageBox::Yes;
    explorer->onCancel();
    ASSERT_TRUE(transferEnded(*explorer));
    EXPECT_EQ(prompts, (QStringList{"Warning: Really cancel transmission?", "Action cancelled/s."}));
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0);

    prompts.clear();
    // An ordinary copy after two cancelled ones: leftover blocks or a stale flag would show as a
    // message or a wrong digest.
    pickNox(*explorer, QStringLiteral("SMALL.bin"));
    explorer->onNoxToLocal();
    ASSERT_TRUE(transferEnded(*explorer));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_EQ(md5Of(local.path() + QStringLiteral("/SMALL.bin")), unitDigest(QStringLiteral("\\SMALL.bin")));
}

TEST_F(NoxExplorerTest, ImportedMeasurementBecomesAnExportAndOtherNamesAreRefused)
{
    ASSERT_EQ(sim.Control("fsfixtures lf"), "ok");
    // The fixture's spectral measurement, under the name the unit gives its own files.
    const QString staged = local.path() + QStringLiteral("/staged.txt");
    QByteArray from("\\NOX\\CHART\\MEASUREMENTS\\JOB-p1.spd.txt");
    // The file is copied through the library directly, down to the computer and up again under the
    // new name, before an explorer exists. The unit paths are held in byte arrays because the
    // calls are given writable pointers for them.
    ASSERT_EQ(Zudiruv_GetFile(from.data(), QFile::encodeName(staged).constData(), nullptr), 1);
    QByteArray to("\\A\\M1.SPD.TXT");
    ASSERT_EQ(Zudiruv_PutFile(QFile::encodeName(staged).constData(), to.data(), nullptr), 1);
    // Removed so that the staging copy cannot be mistaken for something the import produced.
    ASSERT_TRUE(QFile::remove(staged));
    ASSERT_EQ(sim.Control("fsput \\A\\x.txt 4"), "ok");

    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    enter(*explorer, QStringLiteral("A"));
    pickNox(*explorer, QStringLiteral("x.txt"));
    explorer->onImportMeasurement();
    EXPECT_EQ(prompts, QStringList{"Error: File must have extension \".spd.txt\" or \".spd.bin\"."});
    // The name is judged before anything is fetched, so no copy is left behind.
    EXPECT_FALSE(QFile::exists(local.path() + QStringLiteral("/x.txt")));

    prompts.clear();
    // The ending is in upper case here and in lower case in the rule above, so the check has to
    // ignore case. The files on the computer get the lower-case ending.
    pickNox(*explorer, QStringLiteral("M1.SPD.TXT"));
    explorer->onImportMeasurement();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    // Unlike the copies, the import has finished when its slot returns, so there is no wait before
    // the checks.
    EXPECT_FALSE(explorer->busy);
    EXPECT_FALSE(explorer->ui->widgetProgressBar->isVisible());
    // The measurement export of the record: among its files the Lab and the spectral CGATS file.
    const QString exported = local.path() + QStringLiteral("/M1.lab.txt");
    ASSERT_TRUE(QFile::exists(exported)) << QDir(local.path()).entryList().join('|').toStdString();
    QProcess dump;
    // A separate program reads the exported file, so its format is not judged by the code that
    // wrote it.
    dump.start(QStringLiteral(IT8DUMP_PATH), {exported});
    ASSERT_TRUE(dump.waitForFinished(60000));
    EXPECT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    // The import also has to refresh the local list, which was built before the file existed.
    EXPECT_TRUE(names(explorer->ui->listWidgetLocalFS).contains(QStringLiteral("M1.lab.txt")));
    EXPECT_TRUE(QFile::exists(local.path() + QStringLiteral("/M1.spd.txt")));
}

// A unit measurement laid out for DuPont Cromanet CS that names no reference chart: its file stays on
// the computer, and the box says which file of the layout was not written and why.
TEST_F(NoxExplorerTest, AnImportedMeasurementWhoseLayoutFileIsNotWrittenIsKeptAndSaysWhy)
{
    ASSERT_EQ(sim.Control("fsfixtures cromanet"), "ok");
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    // Entered one level at a time, since each row exists only once its parent folder has been
    // listed.
    enter(*explorer, QStringLiteral("NOX"));
    enter(*explorer, QStringLiteral("CHART"));
    enter(*explorer, QStringLiteral("MEASUREMENTS"));
    pickNox(*explorer, QStringLiteral("CLB-p1.spd.txt"));
    explorer->onImportMeasurement();
    const QString kept = local.path() + QStringLiteral("/CLB-p1.spd.txt");
    // Both paths are filled in by one call, so a percent sign in the folder's name would not be
    // taken for a placeholder.
    EXPECT_EQ(prompts, QStringList{QStringLiteral("The measurement %1 is stored, but %2/CLB-p1.clb was not written: the job "
                                                  "names no reference chart.").arg(kept, local.path())});
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(local.path() + QStringLiteral("/CLB-p1.clb")));
    EXPECT_FALSE(explorer->busy);
}

TEST_F(NoxExplorerTest, ExportJobPutsTheJobOnTheUnit)
{
    Job job(local.path());
    job.name = QStringLiteral("SENT");
    job.kind = Utils::ChartKind;
    job.createDefaultTarget();
    ASSERT_TRUE(job.save());
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    // The file name is taken from the job instead of being put together here, so the test does not
    // depend on how a job names its file.
    pickLocal(*explorer, QFileInfo(job.filePath()).fileName());
    explorer->onExportJob();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_FALSE(explorer->busy);
    // Into the chart kind's job folder, where the device library puts a chart job.
    const QStringList onUnit = unitFiles();
    // The folder is accepted with or without the final S. Exactly one match is required, so a
    // second copy in the other folder would fail the test.
    EXPECT_EQ(onUnit.filter(QRegularExpression(QStringLiteral("^\\\\NOX\\\\CHART\\\\TEMPLATES?\\\\SENT\\.XML$"))).size(), 1)
        << onUnit.join('|').toStdString();
}

// A job named in Latin-1 reaches the unit in Latin-1, as the synchronisation sends it; a failed
// export and a refused send say which file failed and why.
TEST_F(NoxExplorerTest, ExportAndSendsGoInLatin1AndAFailureSaysWhy)
{
    // Lets the library's error reports reach the application, as the reasons expected in the
    // messages below need them.
    Zudiruv_SetErrorHandler(&Utils::ZudiruvErrorCallback);
    Job job(local.path());
    job.name = QStringLiteral("B\u00fc");
    job.kind = Utils::ChartKind;
    job.createDefaultTarget();
    ASSERT_TRUE(job.save());
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    pickLocal(*explorer, QFileInfo(job.filePath()).fileName());
    explorer->onExportJob();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    // The unit keeps names in upper case: the one Latin-1 byte of Ü, not the two of UTF-8.
    std::vector<std::string> listed;
    // Read as raw bytes instead of through unitFiles(), which decodes the lines as UTF-8 and would
    // not keep a lone 0xDC.
    for (std::string line = sim.Control("fslist"); line != "." && !line.empty(); line = sim.ReadControlLine())
        listed.push_back(line.substr(0, line.rfind(' ')));
    // Compares the last seven bytes: backslash, B, 0xDC and the four of .XML. In UTF-8 the letter
    // would take two bytes, the first of them 0xC3, which the next check looks for in all names.
    EXPECT_EQ(std::count_if(listed.cbegin(), listed.cend(),
                            [](const std::string& f) { return f.size() > 7 && f.compare(f.size() - 7, 7, "\\B\xdc.XML") == 0; }),
              1);
    EXPECT_TRUE(std::none_of(listed.cbegin(), listed.cend(), [](const std::string& f) { return f.find("\xc3") != std::string::npos; }))
        << "no UTF-8 bytes read as Latin-1";

    // A job naming a reference that is not on this computer.
    Job missing(local.path());
    missing.name = QStringLiteral("NOREF");
    missing.kind = Utils::ChartKind;
    missing.createDefaultTarget();
    Utils::WriteRecordText(missing.target->Reference_File_Name, QStringLiteral("References/REF.ref"));
    ASSERT_TRUE(missing.save());
    // The job was saved after the list was built, so it has no row to pick until this.
    explorer->BuildLocalList();
    pickLocal(*explorer, QFileInfo(missing.filePath()).fileName());
    prompts.clear();
    explorer->onExportJob();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QLatin1String("Error: Failed exporting job.\nNOREF.xml: "))) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(QLatin1String("REF.ref"))) << prompts[0].toStdString();

    // A name Latin-1 cannot carry is refused before anything is sent.
    ASSERT_TRUE(writeFile(local.path() + QStringLiteral("/\u0422\u0435\u0441\u0442.txt"), "t"));
    explorer->BuildLocalList();
    pickLocal(*explorer, QStringLiteral("\u0422\u0435\u0441\u0442.txt"));
    prompts.clear();
    // The transcript is not cleared here; its length marks where the commands of this send begin.
    const std::size_t commandsBefore = sim.Commands().size();
    explorer->onLocalToNox();
    ASSERT_TRUE(transferEnded(*explorer));
    // Only the unit list shown again afterwards.
    const auto commands = sim.Commands();
    // Anything but a listing after that mark would mean that part of the send went out before the
    // name was refused.
    for (std::size_t k = commandsBefore; k < commands.size(); ++k)
        EXPECT_EQ(commands[k].rfind("zudiruv_lsp", 0), 0u) << commands[k];
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Error: Failed sending file/s.\n\u0422\u0435\u0441\u0442.txt: Unit name refused, not Latin-1")});
}

TEST_F(NoxExplorerTest, FormattingSendsItsCommandsInOrderAndEmptiesTheUnit)
{
    ASSERT_EQ(sim.Control("fsput \\A\\x.txt 3"), "ok");
    // Holds the format for a second and a half, so that its window is still open when the timer
    // below fires at 400 milliseconds.
    ASSERT_EQ(sim.Control("formatdelay 1500"), "ok");
    std::unique_ptr<NoxExplorer> explorer(openExplorer());
    explorer->ui->checkBoxAdvanced->setChecked(true);
    sim.Control("clear");
    QString shownTitle;
    bool painted = false;
    // onFormatSD does not return until the format is over, but events are handled meanwhile. The
    // timer therefore runs inside that call, and the locals it captures by reference are still
    // alive.
    QTimer::singleShot(400, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QLatin1String("ZudiruvNox: formatting device memory")) {
                shownTitle = w->windowTitle();
                const QImage picture = w->grab().toImage();
                // A window that is open but not yet painted shows hardly more than one colour.
                // Sampling every third pixel is enough to tell, and more than ten colours count as
                // painted.
                QSet<QRgb> colours;
                for (int y = 0; y < picture.height(); y += 3)
                    for (int x = 0; x < picture.width(); x += 3)
                        colours.insert(picture.pixel(x, y));
                painted = colours.size() > 10;
                // The picture is saved only when the environment names a folder for it; the checks
                // do not depend on it.
                if (!qgetenv("TESSORA_SCREENSHOT_DIR").isEmpty())
                    picture.save(QString::fromLocal8Bit(qgetenv("TESSORA_SCREENSHOT_DIR")) + QStringLiteral("/nox-format.png"));
            }
    });
    answers << QMessageBox::Yes;
    explorer->onFormatSD();
    // Only the first message is compared, because others may follow once the format is under way.
    EXPECT_EQ(prompts.first(), QStringLiteral("Warning: All data on the device will be lost!\nA firmware update will be "
                                              "required after formatting the SD card. Continue?"));
    EXPECT_EQ(shownTitle, QStringLiteral("ZudiruvNox: formatting device memory"));
    EXPECT_TRUE(painted);
    const QStringList sent = commands();
    const qsizetype cd = sent.indexOf(QStringLiteral("zudiruv_cd \\"));
    const qsizetype format = sent.indexOf(QStringLiteral("zudiruv_format"));
    const qsizetype reboot = sent.indexOf(QStringLiteral("REBOOT"));
    // The first index must be tested on its own, as a missing command gives -1. The chain then
    // also proves that the other two were sent, since each has to be greater than the one before.
    EXPECT_TRUE(cd >= 0 && cd < format && format < reboot) << sent.join('|').toStdString();
    EXPECT_TRUE(unitFiles().isEmpty());
    EXPECT_NE(Format::current(), nullptr);
    // The list was filled before the format, so this shows that it was read again afterwards.
    EXPECT_FALSE(names(explorer->ui->listWidgetNoxFS).contains(QStringLiteral("A")));
}

TEST_F(NoxExplorerTest, ClosingTheDialogMidTransferReturnsWithinTheBound)
{
    ASSERT_EQ(sim.Control("fsblock 64"), "ok");
    ASSERT_EQ(sim.Control("fsput \\BIG.bin 600000"), "ok");
    // Created with new and never deleted here, because closing the dialog destroys it. The guarded
    // pointer turns null when that happens.
    auto* dialog = new Nox_Dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Nox_Dialog> watch(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Zudiruvnox Explorer"));
    NoxExplorer* explorer = dialog->explorer();
    ASSERT_NE(explorer, nullptr);
    // The dialog builds its own explorer, so the target folder is set here instead of through
    // openExplorer().
    explorer->localFolder = local.path() + QLatin1Char('/');
    dialog->show();
    pickNox(*explorer, QStringLiteral("BIG.bin"));
    explorer->onNoxToLocal();
    // Makes sure that the transfer is under way; closing earlier would not test the interruption.
    ASSERT_TRUE(waitUntil([&] { return explorer->ui->progressBar->value() > 0; }));
    QElapsedTimer clock;
    clock.start();
    dialog->close();
    // Closing has to stop the running transfer first. The bound is far below what waiting out a
    // stuck transfer could take.
    EXPECT_LT(clock.elapsed(), 10000);
    // The explorer is gone as soon as close() returns, while the dialog object is destroyed later
    // from the event loop, hence the wait after this line.
    EXPECT_EQ(NoxExplorer::live(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return watch.isNull(); }, 5000));
    // Closing neither asks for confirmation nor reports the cancelled transfer.
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_EQ(Zudiruv_Get_s_bCancel(), 0);
}
