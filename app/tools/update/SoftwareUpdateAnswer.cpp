/*
 * Three independent steps that share no state: build the URL to ask, turn the reply into an
 * UpdateAnswer, and take a local file name from a download URL. The reader starts from a result
 * that says up to date. Its checks then go from the whole text inwards to single fields, and the
 * first that fails returns its own error number.
 */
#include "tools/SoftwareUpdateAnswer.h"

#include "foundation/Settings.h"
#include "foundation/VersionTexts.h"
#include "web/SafeXml.h"
#include "web/WebAccess.h"

#include <QDomDocument>
#include <QSysInfo>

QUrl softwareUpdateQuery(const QDateTime& now)
{
    QUrl url = WebAccess::makerServerUrl(QStringLiteral("/TessoraWeb/webservice/service.php"));
    // Returning before a query is set keeps the URL empty, so the caller can still tell that there
    // is no server.
    if (url.isEmpty())
        return url;
    WebAccess::FormFields fields{
        {QStringLiteral("module"), QStringLiteral("softwareupdate")},
        {QStringLiteral("action"), QStringLiteral("update")},
        {QStringLiteral("tessora"), programFullVersion()},
        {QStringLiteral("kandrel"), deviceLibraryVersionString()},
        {QStringLiteral("system"), platformWord() + QLatin1Char(' ') + QSysInfo::productVersion()},
        {QStringLiteral("platform"), architectureWord()},
        {QStringLiteral("pc"), QSysInfo::machineHostName()},
        {QStringLiteral("date"), now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
    };
    const struct {
        const char* name;
        Settings::Id key;
    } instrument[] = {{"sn", Settings::InstrumentSerialNumber},
                      {"gv", Settings::InstrumentModelName},
                      {"gmn", Settings::InstrumentModuleNumber}};
    for (const auto& field : instrument) {
        // An instrument value that is not set sends no field at all rather than an empty one.
        const QString value = Settings::value(field.key).toString();
        if (!value.isEmpty())
            fields.append({QString::fromLatin1(field.name), value});
    }
    // Every value encoded: a host name or a serial number cannot add fields of its own.
    url.setQuery(QString::fromLatin1(WebAccess::formBody(fields)), QUrl::StrictMode);
    return url;
}

UpdateAnswer readUpdateAnswer(const QString& answer, bool networkError)
{
    UpdateAnswer result;
    QString text = answer;
    // Searching from index 1 passes over a declaration at the very start. After two stray line
    // breaks it is found at 2, and those two characters go.
    const qsizetype declaration = text.indexOf(QLatin1String("<?xml"), 1);
    if (declaration > 0)
        text.remove(0, declaration);
    const auto failure = [&result](int id) {
        result.kind = UpdateAnswer::Failure;
        result.errorId = id;
        return result;
    };
    // The transfer error counts only here: text that did arrive is parsed even when the transfer
    // reported an error.
    if (text.trimmed().isEmpty())
        return networkError ? failure(1) : result;
    QDomDocument document;
    if (!SafeXml::read(text.toUtf8(), document))
        return failure(1);
    const QDomElement update = document.firstChildElement(QStringLiteral("SoftwareUpdate"));
    if (update.isNull())
        return failure(2);
    const QDomElement program = update.firstChildElement(QStringLiteral("Tessora"));
    if (program.isNull())
        return failure(3);
    result.path = program.firstChildElement(QStringLiteral("path")).text();
    QString version = program.firstChildElement(QStringLiteral("version")).text();
    // The text "2, 5, 1" becomes "2.5.1"; a version of blanks alone ends up empty and gives error
    // 4.
    version.remove(QLatin1Char(' '));
    version.replace(QLatin1Char(','), QLatin1Char('.'));
    result.version = version;
    if (result.path.isEmpty() || result.version.isEmpty())
        return failure(4);
    result.description = program.firstChildElement(QStringLiteral("description")).text();
    result.sha256 = program.firstChildElement(QStringLiteral("sha256")).text().trimmed().toLower().toLatin1();
    result.kind = UpdateAnswer::Offer;
    return result;
}

QString installerFileName(const QUrl& url)
{
    // The path comes percent-decoded, so an encoded backslash is refused like a plain one.
    const QString name = url.path().section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('\\')))
        return QString();
    return name;
}
