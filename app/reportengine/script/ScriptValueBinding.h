// Values from hosts and data sources enter report scripts and formulas as data, never as code:
// each variable of a script becomes a literal where the script expects code, and its escaped text
// where it stands inside a string literal or a comment of the script.
#pragma once

#include <QList>
#include <QString>

struct ScriptSlot {
    qsizetype start = 0;
    qsizetype length = 0;
    QString value;
};

// A value as a JavaScript string literal that no value can end early.
QString scriptStringLiteral(const QString& value);

// The script with every slot (sorted, not overlapping) replaced by its value as data.
QString bindScriptSlots(const QString& script, const QList<ScriptSlot>& places);
