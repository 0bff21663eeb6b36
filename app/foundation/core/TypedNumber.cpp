#include "foundation/TypedNumber.h"

#include <QCoreApplication>

QLocale numberLocale()
{
    // Not QLocale(): the interface language sets the default, and a German desktop running the
    // English interface still types "3,5".
    QLocale desktop = QLocale::system();
    desktop.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return desktop;
}

std::optional<double> typedNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    for (const QLocale& locale : {numberLocale(), c}) {
        bool ok = false;
        const double value = locale.toDouble(trimmed, &ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

QString notANumberText(const QString& text)
{
    return QCoreApplication::translate("TypedNumber", "\"%1\" is not a number. Type a number such as %2.")
        .arg(text, numberLocale().toString(45.5, 'f', 1));
}
