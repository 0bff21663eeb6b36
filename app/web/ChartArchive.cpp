/*
 * Unpacks one zip package into the target, reference and preview folders of a job kind. An
 * Unpacker first finds and parses the definition, and without one it writes nothing. It then
 * writes the definition, the files that the definition names, and at last the entries not yet
 * handled, which go beside the definition. Each write passes a check of the entry name and one of
 * the real target folder. Names that fail and files that cannot be written are collected in the
 * result, and the unpacking goes on with the next one.
 */
#include "web/ChartArchive.h"

#include "web/ArchiveEntryNames.h"
#include "web/SafeXml.h"

#include "foundation/Constants.h"
#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace {

// Larger entries are refused: a package is a few definitions and pictures, not a zip bomb.
constexpr qint64 MaximumEntrySize = 256LL * 1024 * 1024;

// Kinds outside the listed ones fall back to the chart folder, so an unknown kind still gets a
// root.
QString kindRootFolder(int kind)
{
    switch (kind) {
    case Utils::SpotKind: case Utils::VltKind: case Utils::QualifyKind: case Utils::PictalKind:
        return Utils::GetJobTypeFolder(kind);
    default:
        return Utils::GetChartFolder();
    }
}

// Serves a single package: the result and the set of handled names are never reset. The
// constructor builds previews from root, so root must stay declared before it.
class Unpacker {
public:
    Unpacker(const QString& package, int kind)
        : zip(package)
        , root(kindRootFolder(kind))
        , targets(Utils::GetTargetsFolder(kind))
        , references(Utils::GetReferencesFolder(kind))
        , previews(root + QLatin1Char('/') + Constants::PreviewsFolder)
    {
    }

    // An early return leaves hasDefinition false, which tells the caller that the package could
    // not be used at all.
    ChartArchiveResult run()
    {
        if (!zip.open(QuaZip::mdUnzip))
            return result;
        const QString comment = zip.getComment();
        const QStringList entries = zip.getFileNameList();
        // The archive's comment names the definition when it matches an entry exactly; otherwise
        // the last entry ending in .xml is taken.
        QString definition = entries.contains(comment) ? comment : QString();
        if (definition.isEmpty())
            for (const QString& entry : entries)
                if (entry.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
                    definition = entry; // the last one
        if (definition.isEmpty())
            return result;
        if (!isRelativeWithoutParent(definition)) {
            refuse(definition);
            return result;
        }
        QByteArray bytes;
        QDomDocument document;
        // The definition is parsed before anything is written, so an unreadable one leaves the
        // folders as they were.
        if (!readEntry(definition, bytes) || !SafeXml::read(bytes, document))
            return result;
        result.hasDefinition = true;
        result.definition = definition;
        // Handled entry names are noted here so that the closing loop does not write them a second
        // time.
        written.insert(definition);
        // The bytes already read are handed over, which spares a second extraction.
        write(targets + QLatin1Char('/') + definition, definition, &bytes);

        // The definition is one "settings" element whose children are its keys.
        const QDomElement settings = document.documentElement();
        if (settings.tagName() == QLatin1String("settings"))
            for (QDomElement e = settings.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                unpackNamedFile(e);

        // Entries the definition did not name go to the targets folder under their own path. Names
        // ending in a slash are directories and hold no data.
        for (const QString& entry : entries)
            if (!written.contains(entry) && !entry.endsWith(QLatin1Char('/')))
                write(targets + QLatin1Char('/') + entry, entry, nullptr);
        return result;
    }

private:
    void unpackNamedFile(const QDomElement& element)
    {
        const QString tag = element.tagName();
        const QString text = element.text().trimmed();
        QString target;
        QString entry;
        if (tag == QLatin1String("referenceFile")) {
            // The word "References" is replaced by the kind's own reference folder:
            // "References/a.txt" becomes that folder plus "/a.txt". Other values are taken
            // relative to the root, and allowedTarget still decides whether the place is
            // permitted.
            target = text.startsWith(QLatin1String("References"))
                ? references + text.mid(int(qstrlen("References")))
                : root + QLatin1Char('/') + text;
            // The archive is searched for the bare file name, so "References/a.txt" is read from
            // the entry "a.txt".
            entry = text.section(QLatin1Char('/'), -1);
        } else if (tag == QLatin1String("previewFile")) {
            target = root + QLatin1Char('/') + text;
            entry = text.section(QLatin1Char('/'), -1);
        } else if (tag.startsWith(QLatin1String("fileName"))) {
            target = targets + QLatin1Char('/') + text;
            entry = text;
        } else {
            return;
        }
        if (text.isEmpty())
            return;
        if (!isRelativeWithoutParent(text)) {
            refuse(text);
            return;
        }
        // Noted before the write, so that an entry which fails here is not tried again by the
        // closing loop and put into the targets folder.
        written.insert(entry);
        write(target, entry, nullptr);
    }

    static bool isRelativeWithoutParent(const QString& name)
    {
        return ArchiveEntryNames::isRelativeWithoutParent(name);
    }

    // The canonical target when it lies in one of the kind's folders; empty otherwise.
    QString allowedTarget(const QString& target) const
    {
        const QString cleaned = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
        for (const QString& folder : {targets, references, previews}) {
            const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
            // The slash matters: without it a sibling such as "Targets2" would pass as lying
            // inside "Targets".
            if (!cleaned.startsWith(base + QLatin1Char('/')))
                continue;
            // Follow links too: the folder as it really is must still hold the file's folder.
            QDir().mkpath(QFileInfo(cleaned).path());
            // canonicalFilePath is empty for a path that does not exist, which is why the parent
            // folder is made first.
            const QString realBase = QFileInfo(base).canonicalFilePath();
            const QString realParent = QFileInfo(QFileInfo(cleaned).path()).canonicalFilePath();
            if (!realBase.isEmpty() && (realParent == realBase || realParent.startsWith(realBase + QLatin1Char('/'))))
                return realParent + QLatin1Char('/') + QFileInfo(cleaned).fileName();
        }
        return {};
    }

    void refuse(const QString& name)
    {
        writeErrorLog(QStringLiteral("Error: ChartDownload::unpackChartArchive refused the file name ") + name);
        result.refused << name;
    }

    bool readEntry(const QString& entry, QByteArray& bytes)
    {
        if (!zip.setCurrentFile(entry, QuaZip::csSensitive))
            return false;
        QuaZipFileInfo64 info;
        // The size stated in the archive is checked before readAll takes the whole entry into
        // memory.
        if (!zip.getCurrentFileInfo(&info) || qint64(info.uncompressedSize) > MaximumEntrySize)
            return false;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        bytes = file.readAll();
        file.close();
        // The checksum is compared when the entry is closed, so the error code is read after
        // close.
        return file.getZipError() == UNZ_OK;
    }

    // Writes the entry's bytes (or the given ones) to target, replacing a file only when complete.
    void write(const QString& target, const QString& entry, const QByteArray* given)
    {
        if (!isRelativeWithoutParent(entry)) {
            refuse(entry);
            return;
        }
        const QString path = allowedTarget(target);
        if (path.isEmpty()) {
            refuse(target);
            return;
        }
        QByteArray bytes;
        if (given)
            bytes = *given;
        else if (!readEntry(entry, bytes)) {
            writeErrorLog(QStringLiteral("Error: ChartDownload::unpackChartArchive cannot read the entry ") + entry);
            result.unwritten << path;
            return;
        }
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            writeErrorLog(QStringLiteral("Error: ChartDownload::unpackChartArchive cannot write ") + path);
            result.unwritten << path;
        }
    }

    QuaZip zip;
    const QString root;
    const QString targets;
    const QString references;
    const QString previews;
    QSet<QString> written;
    ChartArchiveResult result;
};

} // namespace

ChartArchiveResult unpackChartArchive(const QString& packagePath, int kind)
{
    // The temporary Unpacker closes the archive when it is destroyed, so the caller can delete the
    // package afterwards.
    return Unpacker(packagePath, kind).run();
}
