// Every resource path the program's code names opens, and the profiles have the class, colour
// space and channel count the colour transforms expect.
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QResource>

#include <gtest/gtest.h>

#include <lcms2.h>

#include <set>

namespace {

// Resource paths written in the program's sources (":/..." inside a string literal) and forms
// (">:/...<" in an element, "url(:/...)" in a style sheet).
std::set<QString> pathsInSources()
{
    // A set keeps one entry per path, so a path named in several sources is opened once and the
    // size counts distinct paths.
    std::set<QString> paths;
    // The character after the path must close the literal, element or url(), and a percent sign
    // cannot be part of the path. A pattern such as ":/a/%1.png" therefore gives no match at all,
    // and such paths have to be listed by hand in the test below.
    const QRegularExpression literal(QStringLiteral("[\">(]:(/[^\"%<>)]+)[\"<)]"));
    QDirIterator it(QStringLiteral(TESSORA_APP_SOURCE_DIR), {"*.cpp", "*.h", "*.ui"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and would
        // not compile in a function that returns a set.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const auto& match : literal.globalMatch(text))
            paths.insert(':' + match.captured(1));
    }
    return paths;
}

// A missing file and an empty one both give an empty array, so callers test isEmpty() for either.
QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ResourceTree, EveryPathInTheCodeOpens)
{
    const auto paths = pathsInSources();
    // Guards against an empty pass: with a wrong source folder or a pattern that matches nothing,
    // the loop would have nothing to check.
    EXPECT_GT(paths.size(), 20u);
    for (const QString& path : paths) {
        // A path ending in a slash is a folder prefix, which cannot be read as a file.
        if (path.endsWith('/'))
            continue;
        EXPECT_FALSE(read(path).isEmpty()) << path.toStdString();
    }
    // Built from patterns in the code.
    for (const char* path : {":/Translation/TranslationFiles/tessora_en.qm", ":/Translation/TranslationFiles/tessora_zh.qm",
                                ":/Profiles/OutputCMYKS1.icc", ":/Profiles/OutputCMYKS4.icc",
                                ":/Devices/Images/Devices/Properties/M0.png"})
        EXPECT_FALSE(read(QString::fromLatin1(path)).isEmpty()) << path;
}

TEST(ResourceTree, EveryPictureIsReadableInItsOwnFormat)
{
    // QApplication keeps references to argc and argv, so they are declared first and outlive it.
    int argc = 1;
    char name[] = "t";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    int pictures = 0;
    for (const char* folder : {":/Actions", ":/Buttons", ":/ChartsWizard", ":/VLTWizard", ":/Devices", ":/General",
                               ":/LoadingScreen", ":/SpotWizard", ":/ToolsWizard"}) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QImageReader reader(path);
            // Without this the suffix would guide the choice of format, and a file with the wrong
            // suffix might go unnoticed.
            reader.setDecideFormatFromContent(true);
            const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
            // Qt reports "jpeg" for JPEG content, so the suffix "jpg" is translated; other
            // suffixes are compared in lower case as they stand.
            EXPECT_EQ(reader.format(), suffix == "jpg" ? QByteArray("jpeg") : suffix) << path.toStdString();
            // Finding the format takes only the start of the data, while read() decodes the whole
            // picture and so finds a truncated one.
            EXPECT_FALSE(reader.read().isNull()) << path.toStdString();
            ++pictures;
        }
    }
    // A folder that is missing yields no entries instead of an error; this lower bound is what
    // notices the loss.
    EXPECT_GT(pictures, 120);
}

TEST(ResourceTree, DefaultPreviewIsStoredCompressedAndReadsUncompressed)
{
    QResource resource(QStringLiteral(":/General/Images/DefaultPreviewImage.bmp"));
    ASSERT_TRUE(resource.isValid());
    // QResource describes the data as stored, whereas read() goes through QFile, which
    // uncompresses it. The "BM" that starts a bitmap is therefore visible only on the second way.
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::ZlibCompression);
    EXPECT_TRUE(read(resource.fileName()).startsWith("BM"));
    EXPECT_EQ(QResource(QStringLiteral(":/General/Images/logo.png")).compressionAlgorithm(), QResource::NoCompression);
}

TEST(ResourceTree, MissingPathsFailLikeMissingFiles)
{
    // open() is tested directly because read() would not tell a missing file from an empty one.
    for (const char* path : {":/no-such-picture.png", ":/Translation/TranslationFiles/tessora_fr.qm"})
        EXPECT_FALSE(QFile(path).open(QIODevice::ReadOnly)) << path;
}

TEST(ResourceTree, StyleSheetIsCrLfText)
{
    const QByteArray qss = read(QStringLiteral(":/Stylessheets/Ui/qss/tessora.qss"));
    EXPECT_TRUE(qss.contains("QLineEdit {\r\n"));
    // The counts agree only if each line feed follows a carriage return: "a\r\nb\n" would give 2
    // and 1.
    EXPECT_EQ(qss.count("\n"), qss.count("\r\n"));
    EXPECT_TRUE(qss.contains(":/Buttons/Images/arrow_down_combo.png"));
}

TEST(ResourceTree, ProfilesHaveTheirClassSpaceAndChannels)
{
    // A null description means that the profile must have no description tag, not that the text is
    // left unchecked.
    struct Row {
        const char* path;
        cmsProfileClassSignature profileClass;
        cmsColorSpaceSignature space;
        cmsColorSpaceSignature pcs;
        int channels;
        double version;
        const char* description;
    };
    const Row rows[] = {
        {":/Profiles/ISO22028-2_ROMM-RGB.icc", cmsSigColorSpaceClass, cmsSigRgbData, cmsSigXYZData, 3, 4.0,
         "ISO 22028-2 ROMM RGB profile"},
        {":/Profiles/OutputCMYK.icc", cmsSigOutputClass, cmsSigCmykData, cmsSigLabData, 4, 2.1, "OutputCMYK"},
        {":/Profiles/OutputCMYKS1.icc", cmsSigOutputClass, cmsSigMCH5Data, cmsSigLabData, 5, 4.0, nullptr},
        {":/Profiles/OutputCMYKS2.icc", cmsSigOutputClass, cmsSigMCH6Data, cmsSigLabData, 6, 4.0, nullptr},
        {":/Profiles/OutputCMYKS3.icc", cmsSigOutputClass, cmsSigMCH7Data, cmsSigLabData, 7, 4.0, nullptr},
        {":/Profiles/OutputCMYKS4.icc", cmsSigOutputClass, cmsSigMCH8Data, cmsSigLabData, 8, 4.0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const QByteArray data = read(QString::fromLatin1(row.path));
        cmsHPROFILE profile = cmsOpenProfileFromMem(data.constData(), static_cast<cmsUInt32Number>(data.size()));
        // Ends the whole test on failure, as the calls below need an open profile.
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(cmsGetDeviceClass(profile), row.profileClass);
        EXPECT_EQ(cmsGetColorSpace(profile), row.space);
        EXPECT_EQ(cmsGetPCS(profile), row.pcs);
        // The count is derived from the colour space signature, so cmsSigMCH5Data gives 5; it is
        // not read from a field of its own.
        EXPECT_EQ(static_cast<int>(cmsChannelsOf(cmsGetColorSpace(profile))), row.channels);
        EXPECT_NEAR(cmsGetProfileVersion(profile), row.version, 0.001);
        EXPECT_EQ(cmsIsTag(profile, cmsSigProfileDescriptionTag) != 0, row.description != nullptr);
        if (row.description) {
            char text[100] = {};
            cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
            EXPECT_STREQ(text, row.description);
        }
        // Output profiles need a table of their own for each of the three intents in both
        // directions: device to Lab as input, Lab to device as output.
        if (row.profileClass == cmsSigOutputClass)
            for (int intent : {INTENT_PERCEPTUAL, INTENT_RELATIVE_COLORIMETRIC, INTENT_SATURATION}) {
                EXPECT_TRUE(cmsIsCLUT(profile, intent, LCMS_USED_AS_INPUT)) << intent;
                EXPECT_TRUE(cmsIsCLUT(profile, intent, LCMS_USED_AS_OUTPUT)) << intent;
            }
        // Only the OutputCMYK row has four channels, so the profiles with five to eight are not
        // tested for these tags.
        if (row.channels == 4) {
            EXPECT_TRUE(cmsIsTag(profile, cmsSigGamutTag));
            EXPECT_TRUE(cmsIsTag(profile, cmsSigMediaBlackPointTag));
        }
        // The EXPECT checks above carry on after a failure, so each opened profile gets here and
        // is closed.
        cmsCloseProfile(profile);
    }
}
