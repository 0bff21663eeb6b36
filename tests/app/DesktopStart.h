// A test started the way a desktop starts the program: the locale comes from the environment the
// test process was given (LC_ALL, as ctest sets it), and the interface language is set up as
// Tessora's start sets it, which also makes it QLocale's default.
#pragma once

#include "foundation/Language.h"

#include <QString>
#include <QTranslator>

#include <string_view>

class ProgramLanguage {
public:
    ProgramLanguage() { setupTranslators(qtTranslator, programTranslator); }

private:
    QTranslator qtTranslator;
    QTranslator programTranslator;
};

// The desktop's number format as the environment names it (LC_ALL, else LC_NUMERIC, else LANG):
// "de_DE" for de_DE.UTF-8, "C" when none is named.
inline QString desktopLocale()
{
    QString name;
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"})
        if (name.isEmpty())
            name = qEnvironmentVariable(variable).section(QLatin1Char('.'), 0, 0);
    return name.isEmpty() || name == QStringLiteral("POSIX") ? QStringLiteral("C") : name;
}

// Whether a row of a table of desktops applies here: "any" everywhere, "point" on the desktops that
// write a decimal point (C, en_US), otherwise the desktop named.
inline bool onDesktop(std::string_view row)
{
    const QString here = desktopLocale();
    if (row == "any")
        return true;
    if (row == "point")
        return here == QStringLiteral("C") || here == QStringLiteral("en_US");
    return here == QLatin1String(row.data(), qsizetype(row.size()));
}
