/*
 * Checks how the interface language is picked: a known stored setting comes first, then the system
 * locale, then English. The choice is checked both by its code and by the message log line that
 * names its source.
 */
#include "TestHome.h"

#include "foundation/Language.h"
#include "foundation/Settings.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTranslator>

class LanguageTest : public TestHome {
protected:
    QString messageLog() const
    {
        QFile file(baseFolder() + "/Log/" + QDate::currentDate().toString("yyyy-MM-dd") + " MessageLog.txt");
        // A log that cannot be opened reads as empty text, so the caller's check fails on the
        // missing line.
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
};

TEST_F(LanguageTest, ChoiceBySettingLocaleOrDefault)
{
    struct Row {
        QString setting;
        QString locale;
        QString code;
        QString logLine;
    };
    // "fr" is not offered, so zh_CN decides; "EN" does not match "en" because case counts, and
    // locale C offers nothing, which leaves the default.
    const Row rows[] = {
        {"zh", "de_DE", "zh", "Starting Tessora - Language (Settings): zh"},
        {"fr", "zh_CN", "zh", "Starting Tessora - Language (Locale): zh"},
        {"", "de_DE", "en", "Starting Tessora - Language (Default): en"},
        {"EN", "C", "en", "Starting Tessora - Language (Default): en"},
        {"en", "zh_CN", "en", "Starting Tessora - Language (Settings): en"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting.toStdString() + "/" + row.locale.toStdString());
        EXPECT_EQ(chooseUiLanguage(row.setting, row.locale), row.code);
        // The rows share one day's log, so only its end tells which line this row wrote.
        EXPECT_TRUE(messageLog().endsWith(row.logLine + "\r\n")) << messageLog().toStdString();
    }
}

TEST_F(LanguageTest, StoredSettingIsRead)
{
    Settings::setValue(Settings::Language, "zh");
    EXPECT_EQ(getUiLanguage(), "zh");
}

TEST_F(LanguageTest, ChineseTranslatorGivesChineseTexts)
{
    Settings::setValue(Settings::Language, "zh");
    QTranslator qtTranslator, programTranslator;
    EXPECT_EQ(setupTranslators(qtTranslator, programTranslator), "zh");
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "Quit"), QStringLiteral("退出"));
    EXPECT_EQ(QLocale().name(), "zh_CN");
    EXPECT_EQ(availableLanguages().size(), 2);
    // Installed translators serve the whole application, so they are taken out before the next
    // test looks up a text.
    QCoreApplication::removeTranslator(&programTranslator);
    QCoreApplication::removeTranslator(&qtTranslator);
}
