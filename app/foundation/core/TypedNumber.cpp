#include "foundation/TypedNumber.h"

#include <QCoreApplication>
#include <QLocale>

std::optional<double> typedNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    QLocale user;
    user.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    for (const QLocale& locale : {user, c}) {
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
        .arg(text, QLocale().toString(45.5, 'f', 1));
}
