/*
 * Implements the functions that report scripts call. Most just convert their arguments, but the
 * aggregate also depends on shared state: the script globals groupLevel and showInGroup, and the
 * lists that the script engine points to. The aggregate list must therefore be set before a script
 * asks for an aggregate.
 */
#include "reportengine/ScriptAPI.h"

#include "reportengine/NumberToWords.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptScriptEngine.h"

#include <QDebug>

#include <algorithm>
#include <numeric>
#include <cmath>

ScriptAPI::ScriptAPI(RptScriptEngine* engine)
    : QObject(engine), m_engine(engine)
{
}

double ScriptAPI::funcAggregate(int funcMode, QString paramName)
{
    // Quotes around the name are dropped, so that 'amount' in quotes matches an entry named
    // amount.
    paramName.remove(QLatin1Char('\''));
    const QJSValue global = m_engine->globalObject();
    const int level = global.property(QStringLiteral("groupLevel")).toInt();
    const QList<int>* group = level >= 0 && level <= 2 ? m_engine->groupRecords(level) : nullptr;
    const bool inGroup = group && !group->isEmpty() && global.property(QStringLiteral("showInGroup")).toBool();

    QList<double> values;
    for (const AggregateValue& entry : *m_engine->aggregateValues()) {
        if (entry.paramName != paramName)
            continue;
        // In a group, a value counts once for each time its lnNo stands in the group's list, so a
        // line listed twice is added twice. Elsewhere it counts once, and blank values are left
        // out so that they do not lower the average or the smallest value.
        const int times = inGroup ? int(group->count(entry.lnNo)) : (entry.value.toString().isEmpty() ? 0 : 1);
        for (int i = 0; i < times; ++i)
            values.append(entry.value.toDouble());
    }
    // Without this return the average would divide by zero, and the largest and smallest would
    // dereference an end iterator.
    if (values.isEmpty())
        return 0;
    switch (funcMode) {
    case 0: return std::accumulate(values.begin(), values.end(), 0.0);
    case 1: return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    case 2: return double(values.size());
    case 3: return *std::max_element(values.begin(), values.end());
    case 4: return *std::min_element(values.begin(), values.end());
    default: return 0;
    }
}

QColor ScriptAPI::qcolorValue(int r, int g, int b)
{
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
        return QColor();
    return QColor(r, g, b, 255);
}

QString ScriptAPI::funcReplace(QString param, QString strBefore, QString strAfter)
{
    return param.replace(strBefore, strAfter, Qt::CaseSensitive);
}

QString ScriptAPI::funcSubstring(QString param, int startPos, int length) { return param.mid(startPos, length); }

QString ScriptAPI::funcToUpper(QString param) { return param.toUpper(); }

QString ScriptAPI::funcToLower(QString param) { return param.toLower(); }

// Gives the fraction in hundredths, rounded by the added half: 12.34 gives 34.
int ScriptAPI::funcFrac(double value) { return int((value - std::floor(value)) * 100 + 0.5); }

int ScriptAPI::funcFloor(double value) { return int(std::floor(value)); }

int ScriptAPI::funcCeil(double value) { return int(std::ceil(value)); }

// The cast cuts toward zero, so the half is added away from zero: 2.5 gives 3 and -2.5 gives -3.
int ScriptAPI::funcRound(double value) { return value >= 0 ? int(value + 0.5) : int(value - 0.5); }

void ScriptAPI::funcDebug(QString value) { qDebug().noquote() << value; }

QString ScriptAPI::funcNumberToWords(QString paramLanguage, double value) { return numberToWords(value, paramLanguage); }
