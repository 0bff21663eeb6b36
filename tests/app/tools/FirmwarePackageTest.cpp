// The firmware index, versions, packages and per-unit verdicts, widget-free: tables of the parsers
// and comparisons, the index keys by family, and unpacking archives made by python3's zipfile that
// try to leave the unpacking folder (checked with find -newer).
#include "../TestHome.h"

#include "foundation/Utils.h"
#include "tools/FirmwareIndex.h"
#include "tools/FirmwarePackage.h"
#include "tools/FirmwareResults.h"
#include "tools/FirmwareVersion.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Feeds the firmware helpers with short texts, index files and archives written below the test's
// home folder, and compares what they return with expected values. Versions parsed from an
// instrument reply or a package's version file end up in unit maps, and the verdict functions
// compare two such maps. Archives go through unzipPackage, whose record of the unpacking is then
// used by the package check, the choice of files and the cleanup. That order matters, because the
// cleanup removes the unpacked files the other steps look at.
class FirmwarePackage : public TestHome {
protected:
    // Creates missing folders on the way, so names such as "a/Version.txt" work. The file is
    // closed on return, so its content is on disk when the caller passes the path on. A failed
    // open marks the test as failed but still returns the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Runs python3 with the script and its arguments; true when it succeeded.
    static bool python(const QString& script, const QStringList& arguments)
    {
        // With -c the script's own arguments start at sys.argv[1]. A start that fails, a run
        // beyond 60 seconds and an uncaught Python exception all give false.
        QProcess process;
        process.start(QStringLiteral(TESSORA_PYTHON), QStringList{QStringLiteral("-c"), script} + arguments);
        return process.waitForFinished(60000) && process.exitCode() == 0;
    }
};

// A beta of -1 means a release without a beta number.
FirmwareVersion version(int major, int minor, int beta = -1)
{
    return FirmwareVersion{major, minor, beta};
}

} // namespace

TEST_F(FirmwarePackage, VersionLinesAndTheirText)
{
    struct Case {
        const char* line;
        bool parsed;
        FirmwareVersion version;
        const char* text;
    };
    // The number after the dot is a plain minor number: "6.2" is minor 2 and prints as "6.02", not
    // as 6.20. The beta may be written "beta 3" or "b1", and text around the version is ignored.
    // "version" without "ver:" does not count.
    const Case cases[] = {
        {"ver: 6.20 beta 3", true, version(6, 20, 3), "6.20 b3"},
        {"ver:6.2", true, version(6, 2), "6.02"},
        {"Zudiruv QMX Pvq ver: 7.30b1 extra", true, version(7, 30, 1), "7.30 b1"},
        {"Platform version 6.20", false, FirmwareVersion{}, "-1.-1"},
    };
    for (const Case& c : cases) {
        // Starts from the default value, and a line that is refused must leave it so, which prints
        // as "-1.-1".
        FirmwareVersion parsed;
        EXPECT_EQ(parseVersionLine(c.line, parsed), c.parsed) << c.line;
        EXPECT_EQ(parsed, c.version) << c.line;
        EXPECT_EQ(parsed.toString(), QString(c.text)) << c.line;
    }
}

TEST_F(FirmwarePackage, ReplyAndPackageSpellTheUnitsTheirOwnWay)
{
    // The instrument says "sensing unit"; a capitalised reply line is no unit of the reply.
    const UnitVersions reply = parseUnitVersions(
        "Platform ver: 7.30\rSpectral Unit ver: 7.12\rTransmission Unit not connected\rSensing Unit ver:1.05\r"
        "sensing unit ver: 1.06\rOK\r");
    EXPECT_EQ(reply.value(Platform), version(7, 30));
    EXPECT_EQ(reply.value(SpectralUnit), version(7, 12));
    // A unit reported as not connected has no entry at all, so callers can tell it from one with a
    // version.
    EXPECT_FALSE(reply.contains(TransmissionUnit));
    // Both spellings are in the reply with different numbers, so 1.06 proves that the lower-case
    // line was the one taken.
    EXPECT_EQ(reply.value(SensingUnit), version(1, 6));

    struct Case {
        const char* line;
        bool taken;
        FirmwareUnit unit;
    };
    // In a package the spelling is the other way round: "Sensing Unit" is taken and "sensing unit"
    // is not.
    for (const Case& c : {Case{"Sensing Unit: 1.05", true, SensingUnit}, Case{"sensing unit: 1.05", false, Platform},
                          Case{"Reflection Unit: 2.01 beta 4", true, ReflectionUnit},
                          Case{"Zudiruv QMX vq", false, Platform}}) {
        FirmwareUnit unit = Platform;
        FirmwareVersion parsed;
        EXPECT_EQ(parseUnitVersionLine(c.line, unit, parsed), c.taken) << c.line;
        // For a refused line the unit has no meaning and is not compared.
        if (c.taken) {
            EXPECT_EQ(unit, c.unit) << c.line;
        }
    }
    const QString file = write("Version.txt", "Zudiruv QMX vq\r\nPlatform: 7.40\r\nSensing Unit: 1.05\r\nnonsense\r\n");
    const UnitVersions package = readFirmwareVersionFile(file);
    // Four lines give two entries: the product line and the nonsense are passed over without
    // spoiling the rest.
    EXPECT_EQ(package.size(), 2);
    EXPECT_EQ(package.value(SensingUnit), version(1, 5));
    // A missing file gives an empty map, the same as a file that names no unit.
    EXPECT_TRUE(readFirmwareVersionFile(home.filePath("missing.txt")).isEmpty());
}

TEST_F(FirmwarePackage, VersionTextsOfNamesAndModelTexts)
{
    // The last two digits are the minor number and a leading zero is dropped, so 0615 and 620
    // become 6.15 and 6.20. A name without a number gives "0.00".
    EXPECT_EQ(versionTextOfPackageName("/data/pkg_v0615.zip"), "6.15");
    EXPECT_EQ(versionTextOfPackageName("/data/pkg_v620.zip"), "6.20");
    EXPECT_EQ(versionTextOfPackageName("/data/package.zip"), "0.00");
    EXPECT_EQ(versionTextOfModelText("Zudiruv nox ver:6.01 2024"), "6.01");
    EXPECT_EQ(versionTextOfModelText("Zudiruv T100 ver: 7.01"), "7.01");
    EXPECT_EQ(currentFirmwareText("Zudiruv QMX Pvq ver: 7.30"), "7.30");
    // The text ends at the hyphen, so neither the "-3" nor the line end gets into the version.
    EXPECT_EQ(currentFirmwareText("Zudiruv nox ver:5.80-3\r\n"), "5.80");
    // The latest version comes first, the installed one second, and equal versions count as not
    // older.
    EXPECT_TRUE(isLatestNotOlder("6.20", "6.20"));
    EXPECT_FALSE(isLatestNotOlder("6.15", "6.20"));
    // An installed version that cannot be read does not hold back the latest one.
    EXPECT_TRUE(isLatestNotOlder("7.40", "not a number"));
}

TEST_F(FirmwarePackage, IndexKeysByFamily)
{
    struct Case {
        FirmwareModel model;
        const char* versionKey;
        const char* bootromKey;
    };
    FirmwareModel nox599;
    nox599.nox = true;
    nox599.firmware = 5.99;
    // Copied so that only the firmware number differs: 5.99 and 6.00 lie on the two sides of the
    // change from nox_version to nox_v2_version.
    FirmwareModel nox600 = nox599;
    nox600.firmware = 6.00;
    FirmwareModel qmxVq;
    // With both flags set the model belongs to the qmxvq family; qmx alone, below, gives the only
    // family here with a bootrom key.
    qmxVq.pvq = qmxVq.qmx = true;
    FirmwareModel qmx;
    qmx.qmx = true;
    FirmwareModel pivraVq;
    pivraVq.vq = pivraVq.pivra = true;
    for (const Case& c : {Case{nox599, "nox_version", ""}, Case{nox600, "nox_v2_version", ""},
                          Case{qmxVq, "qmxvq_version", ""}, Case{qmx, "qmx_version", "qmx_bootrom"},
                          Case{pivraVq, "pivravq_version", ""}, Case{FirmwareModel{}, "", ""}}) {
        const FirmwareIndexKeys keys = firmwareIndexKeys(firmwareFamily(c.model));
        // EXPECT_STREQ tells a null pointer from "", so a key that a family lacks has to be an
        // empty string.
        EXPECT_STREQ(keys.version, c.versionKey);
        EXPECT_STREQ(keys.bootrom, c.bootromKey);
    }
}

TEST_F(FirmwarePackage, IndexIsReadByLowerCasedTags)
{
    // The tags mix upper and lower case, qmx_info comes twice and the hash is in capitals, each
    // for one of the checks below.
    const QString path = write("firmware_update.xml",
                               "<?xml version=\"1.0\"?><index><Firmwares><QMX_VERSION>6.10</QMX_VERSION>"
                               "<qmx>qmx_v610.bin</qmx><qmx_bootrom>bootrom.bin</qmx_bootrom><qmx_info>first</qmx_info>"
                               "<qmx_info>last</qmx_info><qmx_sha256>ABCDEF</qmx_sha256><nox>nox.zip</nox>"
                               "</Firmwares></index>");
    FirmwareIndexEntries entries;
    // An old value that a successful read has to replace.
    entries.latestVersionText = "stale";
    ASSERT_TRUE(parseFirmwareIndex(path, FirmwareFamily::Qmx, entries));
    EXPECT_EQ(entries.latestVersionText, "6.10");
    EXPECT_EQ(entries.packageFileName, "qmx_v610.bin");
    EXPECT_EQ(entries.bootromFileName, "bootrom.bin");
    // When a tag is repeated, the last one wins.
    EXPECT_EQ(entries.infoText, "last");
    // The hash is brought to lower case, so it can be compared as text with a lower-case hex
    // digest.
    EXPECT_EQ(entries.packageSha256, "abcdef");

    // The same entries are used again for a family whose keys the index lacks. Version and hash
    // are cleared, so those of another family cannot be taken for its own, while the file name
    // stays.
    ASSERT_TRUE(parseFirmwareIndex(path, FirmwareFamily::QmxVq, entries));
    EXPECT_TRUE(entries.latestVersionText.isEmpty()) << "no key of the family: no version";
    EXPECT_EQ(entries.packageFileName, "qmx_v610.bin") << "file names keep earlier values";
    EXPECT_TRUE(entries.packageSha256.isEmpty());

    // XML that breaks off and a file that does not exist both give false.
    EXPECT_FALSE(parseFirmwareIndex(write("bad.xml", "<firmwares><qmx>"), FirmwareFamily::Qmx, entries));
    EXPECT_FALSE(parseFirmwareIndex(home.filePath("none.xml"), FirmwareFamily::Qmx, entries));
    // A slash, a colon, the parent folder or an empty name would make the name more than a file in
    // the intended folder.
    for (const char* name : {"../x.zip", "a/b.zip", "..", "", "C:x"})
        EXPECT_FALSE(isPlainFileName(name)) << name;
    EXPECT_TRUE(isPlainFileName("qmxvq_v740.zip"));
}

TEST_F(FirmwarePackage, ProductLineMustMatchExactly)
{
    // The CRLF does not belong to the product line, but the blank before the line end in the next
    // case does and spoils the match.
    EXPECT_TRUE(isPackageCompatible(write("a/Version.txt", "Zudiruv QMX vq\r\nPlatform: 7.40\r\n"), "Zudiruv QMX vq"));
    EXPECT_FALSE(isPackageCompatible(write("b/Version.txt", "Zudiruv QMX vq \nPlatform: 7.40\n"), "Zudiruv QMX vq"));
    EXPECT_FALSE(isPackageCompatible(write("c/Version.txt", "Zudiruv QMX vq\n"), "Zudiruv Pivra vq"));
    // A null product name matches no package.
    EXPECT_FALSE(isPackageCompatible(write("d/Version.txt", "Zudiruv QMX vq\n"), QString()));
}

// A network package is installed only when its "Version.txt" names the product line and a unit,
// and some firmware lies beside it.
TEST_F(FirmwarePackage, NetworkPackageMustHoldFirmwareForTheUnitsItNames)
{
    const char* const versions = "Zudiruv QMX vq\nPlatform: 7.40\n";
    struct Case {
        const char* name;
        QStringList entries; // name, content, name, content ...
        NetworkPackageFault fault;
    };
    // Firmware may lie in a subfolder, but an empty file does not count as firmware, and neither
    // does a second Version.txt.
    const Case cases[] = {
        {"whole", {"Version.txt", versions, "platform.img", "image"}, NetworkPackageFault::None},
        {"firmware in a folder", {"Version.txt", versions, "units/", "", "units/platform.img", "image"},
         NetworkPackageFault::None},
        {"versions only", {"Version.txt", versions}, NetworkPackageFault::NoFirmware},
        {"empty firmware", {"Version.txt", versions, "platform.img", ""}, NetworkPackageFault::NoFirmware},
        {"a second version list", {"Version.txt", versions, "old/Version.txt", versions}, NetworkPackageFault::NoFirmware},
        {"no unit named", {"Version.txt", "Zudiruv QMX vq\nnotes: none\n", "platform.img", "image"},
         NetworkPackageFault::NamesNoUnit},
        {"other product line", {"Version.txt", "Zudiruv Pivra vq\nPlatform: 7.40\n", "platform.img", "image"},
         NetworkPackageFault::OtherProductLine},
        {"no version list", {"platform.img", "image"}, NetworkPackageFault::NoVersionFile},
    };
    // The cases share this folder, so each depends on the cleanup of the one before: a Version.txt
    // left behind would be found in "no version list".
    const QString unzip = home.filePath("Documents/firmwareUnzip");
    for (const Case& c : cases) {
        const QString archive = home.filePath(QString::fromLatin1(c.name) + ".zip");
        // After the archive's path the arguments alternate between name and content; the two
        // slices pair them up again. A name ending in a slash, such as "units/", makes a folder
        // entry.
        ASSERT_TRUE(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, content in zip(sys.argv[2::2], sys.argv[3::2]):
        z.writestr(name, content)
)", QStringList{archive} + c.entries)) << c.name;
        FirmwareUnpacking unpacking = unzipPackage(archive, unzip);
        EXPECT_EQ(networkPackageFault(unpacking, findVersionFile(unzip), "Zudiruv QMX vq"), c.fault) << c.name;
        cleanupFirmwareFiles(&unpacking, QString(), unzip);
    }
}

TEST_F(FirmwarePackage, EntriesThatWouldLeaveTheFolderAreRefused)
{
    const QString archive = home.filePath("evil.zip");
    // The entry "link" is marked as made on Unix, and the upper 16 bits of its attributes hold the
    // file mode, here that of a symbolic link. Its content is the link's target, a path outside
    // the unpacking folder. Two firmware entries that are in order stand behind the bad ones.
    ASSERT_TRUE(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr(zipfile.ZipInfo("../x"), b"climbs")
    z.writestr(zipfile.ZipInfo("/abs"), b"absolute")
    link = zipfile.ZipInfo("link")
    link.create_system = 3
    link.external_attr = 0o120777 << 16
    z.writestr(link, sys.argv[2])
    z.writestr(zipfile.ZipInfo("sub/"), b"")
    z.writestr(zipfile.ZipInfo("sub/a.bin"), b"firmware")
    z.writestr(zipfile.ZipInfo("Version.txt"), b"Zudiruv QMX vq\nPlatform: 7.40\n")
)", {archive, home.filePath("outside")}));
    // Written after the archive and before the unpacking, so the archive is not newer than it
    // while anything unpacked is.
    const QString marker = write("marker", "m");
    const QString unzip = home.filePath("Documents/firmwareUnzip");
    FirmwareUnpacking result = unzipPackage(archive, unzip);
    // Refused entries are listed by their names in the archive and in its order; they do not stop
    // the entries behind them from being unpacked.
    EXPECT_EQ(result.refused, QStringList({"../x", "/abs", "link"}));
    QStringList written;
    for (const auto& entry : result.written)
        written << entry.first;
    // Only files are listed here; the folder "sub/" appears in createdFolders instead.
    EXPECT_EQ(written, QStringList({"sub/a.bin", "Version.txt"}));
    EXPECT_TRUE(QFileInfo(unzip + "/sub/a.bin").isFile());
    EXPECT_FALSE(QFileInfo(unzip + "/link").exists());
    // Paths are compared in canonical form, because the home folder itself may be reached through
    // a symbolic link.
    EXPECT_EQ(result.createdFolders, QStringList({QFileInfo(unzip).canonicalFilePath() + "/sub"}));
    EXPECT_EQ(findVersionFile(unzip), QFileInfo(unzip).canonicalFilePath() + "/Version.txt");

    // No file newer than the marker anywhere but in the unpacking folder (and the refusals' log).
    QProcess find;
    // Folders are left out because a new entry changes the time of the folder that holds it, even
    // when the entry is allowed.
    find.start("find", {home.path(), "-newer", marker, "-not", "-type", "d", "-not", "-path", unzip + "/*", "-not",
                        "-path", "*/Log/*"});
    ASSERT_TRUE(find.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(find.readAllStandardOutput()).trimmed(), QString());
    EXPECT_FALSE(QFileInfo::exists(home.filePath("x")));
    // find looked only below the home folder, so the absolute target needs its own check.
    EXPECT_FALSE(QFileInfo::exists("/abs"));
}

TEST_F(FirmwarePackage, CleanupKeepsTheDownloadedPackage)
{
    const QString package = write("Documents/pkg/pkg.zip", "package");
    const QString indexFile = write("Documents/firmware_update.xml", "<firmwares/>");
    const QString unzip = home.filePath("Documents/firmwareUnzip");
    const QString archive = home.filePath("ok.zip");
    // One file lies two folders deep, so the cleanup has nested folders to remove and not only
    // files.
    ASSERT_TRUE(python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("deep/er/fw.bin", b"x")
    z.writestr("fw_v2.bin", b"y")
)", {archive}));
    FirmwareUnpacking unpacking = unzipPackage(archive, unzip);
    // fw_v2.zip is never created: its base name alone picks fw_v2.bin out of the two unpacked
    // files.
    EXPECT_EQ(chooseManualFiles(home.filePath("fw_v2.zip"), unpacking).firmwareFile,
              QFileInfo(unzip).canonicalFilePath() + "/fw_v2.bin");
    cleanupFirmwareFiles(&unpacking, indexFile, unzip);
    EXPECT_FALSE(QFileInfo::exists(indexFile));
    // The unpacking folder itself goes too, which also shows that deep/er was emptied and removed.
    EXPECT_FALSE(QFileInfo::exists(unzip));
    EXPECT_TRUE(QFileInfo::exists(package));
}

TEST_F(FirmwarePackage, QmxVqVerdictPerUnit)
{
    // The versions the package would install; the maps below stand for what the instrument reports
    // afterwards.
    const UnitVersions package = {{Platform, version(7, 40)}, {SpectralUnit, version(7, 20)},
                                  {TransmissionUnit, version(6, 2)}, {SensingUnit, version(1, 10)}};
    struct Case {
        const char* name;
        UnitVersions actual;
        bool transmissionMode;
        const char* text;
        FirmwareResult::Icon icon;
    };
    UnitVersions installed = package;
    UnitVersions spectralOld = package;
    // 7.12 is below the package's 7.20, so this unit fails, but with the platform in order the
    // icon is only a warning.
    spectralOld[SpectralUnit] = version(7, 12);
    UnitVersions transmissionB1 = package;
    // Differs from the package's 6.02 and still counts as OK: 6.00 b1 is an accepted answer of the
    // transmission unit.
    transmissionB1[TransmissionUnit] = version(6, 0, 1);
    UnitVersions noPlatform = package;
    // A platform that gives no version is the critical case, even when the other units are right.
    noPlatform.remove(Platform);
    const Case cases[] = {
        {"all installed", installed, true,
         "Platform: OK\nSpectral Unit: OK\nTransmission Unit: OK\nSensing Unit: OK", FirmwareResult::Icon::Information},
        {"spectral unit not updated", spectralOld, false, "Platform: OK\nSpectral Unit: FAIL\nSensing Unit: OK",
         FirmwareResult::Icon::Warning},
        {"transmission 6.00 b1", transmissionB1, true,
         "Platform: OK\nSpectral Unit: OK\nTransmission Unit: OK\nSensing Unit: OK", FirmwareResult::Icon::Information},
        {"no platform answer", noPlatform, false, "Platform: FAIL\nSpectral Unit: OK\nSensing Unit: OK",
         FirmwareResult::Icon::Critical},
    };
    for (const Case& c : cases) {
        // Without transmission mode the transmission unit gets no line, although both maps hold a
        // version for it.
        const FirmwareResult result = qmxVqResult(package, c.actual, c.transmissionMode, false);
        EXPECT_EQ(result.text, qmxVqResultHeader() + c.text) << c.name;
        EXPECT_EQ(result.icon, c.icon) << c.name;
    }
    // A package without the sensing unit: no line for it; the platform line always stands.
    const FirmwareResult partial = qmxVqResult({{SpectralUnit, version(7, 20)}}, installed, false, false);
    // The platform is installed but not part of this package, so it reads "not updated" instead of
    // OK. Without a sensing unit line to close it, the text keeps its last line end.
    EXPECT_EQ(partial.text, qmxVqResultHeader() + "Platform: not updated\nSpectral Unit: OK\n");
    // With the last argument true the sensing unit's line is dropped, although the package
    // contains that unit.
    EXPECT_EQ(qmxVqResult(package, installed, false, true).text, qmxVqResultHeader() + "Platform: OK\nSpectral Unit: OK\n");
}

TEST_F(FirmwarePackage, PivraVqVerdictEndsWithoutLineEnd)
{
    const UnitVersions package = {{Platform, version(6, 95)}, {ReflectionUnit, version(2, 1)},
                                  {TransmissionUnit, version(2, 2)}};
    UnitVersions actual = package;
    // The package has a reflection unit but the instrument reports none. Here this reads "not
    // connected" and gives a warning, not a FAIL.
    actual.remove(ReflectionUnit);
    const FirmwareResult result = pivraVqResult(package, actual);
    EXPECT_EQ(result.text, pivraVqResultHeader() + "Platform: OK\nReflection Unit: not connected\nTransmission Unit: OK");
    EXPECT_EQ(result.icon, FirmwareResult::Icon::Warning);
    // An empty package leaves the header alone, without even a platform line, unlike the QMX vq
    // verdict.
    EXPECT_EQ(pivraVqResult({}, actual).text, pivraVqResultHeader());
}
