// Utils: the base, settings, data and workflow folders.
#include "foundation/Utils.h"

#include "foundation/Constants.h"
#include "foundation/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>
#include <vector>

namespace Utils {
namespace {

// Falls back to the built-in name when there is no application object yet, when the file cannot be
// opened, or when its first line is blank. GetBaseFolder caches the answer, so a changed file
// counts only in the next run.
QString productFolderName()
{
    // The first line of the file beside the program names the product folder.
    const QString programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!programFolder.isEmpty()) {
        QFile file(programFolder + '/' + Constants::ProductFolderFile);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QString first = QString::fromUtf8(file.readLine()).trimmed();
            if (!first.isEmpty())
                return first;
        }
    }
    return QStringLiteral("Tessora");
}

// Makes the folder on every request, so even a plain getter such as GetChartFolder touches the
// disk. The path comes back without a trailing slash, whether or not the making succeeded.
QString workflowFolder(const QString& name)
{
    const QString data = GetDataFolder();
    EnsureFolder(data, name);
    return data + '/' + name;
}

// The kind's sub-folder by the table of job kinds; empty where the table has none.
QString kindSubFolder(int kind, const QString& sub, bool create)
{
    QString base;
    // The two chart kinds below share the chart folder for targets and references only, and a kind
    // not named here gets references alone. GetTemplateFolder(SecondChartKind) is therefore empty,
    // although GetJobTypeFolder knows that kind.
    switch (kind) {
    case SpotKind: case ChartKind: case VltKind: case QualifyKind: case DqcKind: case PictalKind:
        base = GetJobTypeFolder(kind);
        break;
    case ChartKindLegacy:
    case SecondChartKind:
        if (sub == Constants::TargetsFolder || sub == Constants::ReferencesFolder)
            base = GetChartFolder();
        break;
    default:
        if (sub == Constants::ReferencesFolder)
            base = GetChartFolder();
        break;
    }
    if (base.isEmpty())
        return {};
    // Only the sub-folder depends on this flag: the getter that supplied the base has already made
    // the base folder.
    if (create)
        EnsureFolder(base, sub);
    return base + '/' + sub;
}

// The group brings its own leading and trailing slash, and the result ends in a slash, unlike the
// workflow folders. The fallback is returned unchecked, so the caller may get a folder that does
// not exist.
QString reportTemplateFolder(const QString& group, const QString& name, const QString& fallback)
{
    const QString root = GetDataFolder() + group;
    const QString folder = root + (name.isEmpty() ? fallback : name) + '/';
    if (QDir(folder).exists())
        return folder;
    return root + fallback + '/';
}

} // namespace

QString GetBaseFolder()
{
    // The lock covers both the first computation and the copy handed out, so threads may call this
    // at the same time. The first result holds for the whole run.
    static QMutex lock;
    static QString cached;
    QMutexLocker locker(&lock);
    if (cached.isEmpty()) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + '/'
            + Constants::MakerFolder;
        base.replace('\\', '/');
        cached = base + productFolderName();
    }
    return cached;
}

QString GetSettingsFilePath()
{
    return GetBaseFolder() + QStringLiteral("/Quenvari Tessora.ini");
}

// Read from the settings on each call and not cached here, unlike the base folder; the folders
// built on it follow a changed setting at once.
QString GetDataFolder()
{
    QString folder = Settings::value(Settings::AppDataPath).toString();
    folder.replace('\\', '/');
    return folder;
}

void EnsureFolder(const QString& folder, const QString& name)
{
    MakeFolder(folder + '/' + name);
}

// True when the folder is there at the end, made now or found. An empty name gives false and
// leaves the failure text untouched.
bool MakeFolder(const QString& folder, QString* failure)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target(QFile::encodeName(folder).toStdString());
    if (folder.isEmpty() || fs::is_directory(target, error))
        return !folder.isEmpty();
    // Made from the outermost missing folder inwards: the first that cannot be made is the cause,
    // not the innermost, whose parent is merely missing.
    std::vector<fs::path> missing;
    // With only /a present, the target /a/b/c collects /a/b/c and then /a/b; the loop below makes
    // them in reverse. The link itself is looked at, not its target, so a dangling link counts as
    // present and ends the walk.
    for (fs::path path = target; !path.empty() && !fs::exists(fs::symlink_status(path, error)); path = path.parent_path()) {
        missing.push_back(path);
        // The parent of a root is the root itself, so without this stop the walk would not end
        // there.
        if (path == path.parent_path())
            break;
    }
    if (missing.empty())
        missing.push_back(target); // there, but no folder: making it says why
    for (auto path = missing.rbegin(); path != missing.rend(); ++path) {
        // create_directory also returns false for a folder that exists already, for instance one
        // another process has just made; that is no failure.
        if (fs::create_directory(*path, error) || fs::is_directory(*path))
            continue;
        // Something else of that name stands there: mkdir's "File exists" would not say what is wrong.
        std::error_code look;
        // The look has its own error code, so the reason the making gave survives for the message.
        if (!error || fs::exists(fs::symlink_status(*path, look)))
            error = std::make_error_code(std::errc::not_a_directory);
        if (failure)
            *failure = QCoreApplication::translate("Utils", "the folder %1 could not be made: %2")
                           .arg(QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path->string()))),
                                QString::fromLocal8Bit(error.message()));
        // Folders made before the failing one stay.
        return false;
    }
    return true;
}

QString GetChartFolder() { return workflowFolder(Constants::ChartFolder); }
QString GetVltFolder() { return workflowFolder(Constants::VltFolder); }
QString GetQualifyFolder() { return workflowFolder(Constants::QualifyFolder); }
QString GetPictalFolder() { return workflowFolder(Constants::PictalFolder); }
QString GetSpotFolder() { return workflowFolder(Constants::SpotFolder); }
QString GetDqcFolder() { return workflowFolder(Constants::DqcFolder); }
QString GetServiceReportFolder() { return workflowFolder(Constants::ServiceReportFolder); }
QString GetConfigFilesFolder() { return workflowFolder(Constants::ConfigFilesFolder); }
QString GetLogFolder() { return workflowFolder(Constants::LogFolderName); }
QString GetLightboxFolder() { return workflowFolder(Constants::LightboxFolder); }

// The chosen getter also makes the folder. Kinds outside the list, ChartKindLegacy among them,
// give an empty text.
QString GetJobTypeFolder(int kind)
{
    switch (kind) {
    case SpotKind: return GetSpotFolder();
    case ChartKind: return GetChartFolder();
    case VltKind: return GetVltFolder();
    case QualifyKind: return GetQualifyFolder();
    case DqcKind: return GetDqcFolder();
    case PictalKind: return GetPictalFolder();
    case SecondChartKind: return GetChartFolder();
    default: return {};
    }
}

// Of these four, only the template folder is named without being made, so it may be absent.
QString GetTemplateFolder(int kind) { return kindSubFolder(kind, Constants::TemplateFolder, false); }
QString GetTargetsFolder(int kind) { return kindSubFolder(kind, Constants::TargetsFolder, true); }
QString GetReferencesFolder(int kind) { return kindSubFolder(kind, Constants::ReferencesFolder, true); }
QString GetPreviewsFolder(int kind) { return kindSubFolder(kind, Constants::PreviewsFolder, true); }

QString GetVltReferencesFolder()
{
    const QString vlt = GetVltFolder();
    EnsureFolder(vlt, Constants::VltReferencesFolder);
    return vlt + '/' + Constants::VltReferencesFolder;
}

QString GetVltReportTemplateFolder(const QString& templateName)
{
    return reportTemplateFolder(QStringLiteral("/VLTReportTemplate/"), templateName, Constants::DefaultVltReportTemplate);
}

QString GetPqReportTemplateFolder(const QString& templateName)
{
    return reportTemplateFolder(QStringLiteral("/PQReportTemplate/"), templateName, Constants::DefaultPqReportTemplate);
}

QString GetTempFolder()
{
    // A private folder with an unpredictable name: no other user can prepare or read it.
    QTemporaryDir dir(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/tstemp-XXXXXX"));
    if (!dir.isValid())
        return {};
    // Otherwise the destructor would delete the folder on return. It now outlives this call, and
    // removing it falls to the caller.
    dir.setAutoRemove(false);
    return dir.path();
}

// An absolute path is returned as it stands; a relative one is taken to lie in the sub-folder of
// the kind's job folder.
QString ResolveJobPath(int kind, const QString& subFolder, const QString& path)
{
    if (QDir::isAbsolutePath(path))
        return path;
    return QDir(QDir(GetJobTypeFolder(kind)).filePath(subFolder)).filePath(path);
}

// The result is set either way. With the data folder /d, /d/x/a.txt becomes x/a.txt and gives
// true, while /e/a.txt would be ../e/a.txt, so it stays absolute and gives false.
bool MakeRelativeToDataFolder(const QString& path, QString& result)
{
    const QString relative = QDir(GetDataFolder()).relativeFilePath(path);
    if (relative.startsWith(QStringLiteral(".."))) {
        result = path;
        return false;
    }
    result = relative;
    return true;
}

} // namespace Utils
