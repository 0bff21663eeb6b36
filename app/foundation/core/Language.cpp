/*
 * Picks a language code and sets up Qt's locale and translators with it. setupTranslators() asks
 * getUiLanguage(), which passes the stored setting and the system locale to chooseUiLanguage();
 * the first code that usable() accepts wins, with English as the last resort. The choice is logged
 * each time it is made.
 */
#include "foundation/Language.h"

#include "foundation/Constants.h"
#include "foundation/Logs.h"
#include "foundation/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

bool usable(const QString& code)
{
    // A listed language without its translation resource is refused, so the next candidate gets
    // its turn.
    return !Constants::languageName(code).isEmpty() && QFile::exists(Constants::TranslationResourcePattern.arg(code));
}

} // namespace

QString getUiLanguage()
{
    return chooseUiLanguage(Settings::value(Settings::Language).toString(), QLocale::system().name());
}

QString chooseUiLanguage(const QString& stored, const QString& localeName)
{
    if (usable(stored)) {
        writeLog(QStringLiteral("Starting Tessora - Language (Settings): ") + stored, MessageLogKind);
        return stored;
    }
    // "de_DE" is cut at index 2 to "de"; a name without an underscore, such as "C", gives an empty
    // code.
    const qsizetype cut = localeName.lastIndexOf('_');
    const QString fromLocale = cut < 0 ? QString() : localeName.left(cut);
    if (usable(fromLocale)) {
        writeLog(QStringLiteral("Starting Tessora - Language (Locale): ") + fromLocale, MessageLogKind);
        return fromLocale;
    }
    writeLog(QStringLiteral("Starting Tessora - Language (Default): en"), MessageLogKind);
    return QStringLiteral("en");
}

QString setupTranslators(QTranslator& qtTranslator, QTranslator& programTranslator)
{
    const QString code = getUiLanguage();
    const QLocale locale(code);
    QLocale::setDefault(locale);
    // A translation that cannot be loaded leaves its translator empty: the texts stay English.
    (void)qtTranslator.load(QStringLiteral("qt_") + locale.name(), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Qt keeps just the pointer, so the caller must keep both translators alive while their texts
    // are needed.
    QCoreApplication::installTranslator(&qtTranslator);
    (void)programTranslator.load(Constants::TranslationResourcePattern.arg(code));
    QCoreApplication::installTranslator(&programTranslator);
    return code;
}

QList<QPair<QString, QString>> availableLanguages()
{
    return Constants::languageTable();
}
