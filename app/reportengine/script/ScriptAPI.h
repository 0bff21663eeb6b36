// The global functions of report scripts: SUM, QColor, Replace, Substring, ToUpper, ToLower,
// Frac, Floor, Ceil, Round, debug and NumberToWords.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class RptScriptEngine;

class ScriptAPI : public QObject {
    Q_OBJECT

public:
    explicit ScriptAPI(RptScriptEngine* engine);

    // funcMode 0 sum, 1 average, 2 count, 3 largest, 4 smallest.
    Q_INVOKABLE double funcAggregate(int funcMode, QString paramName);
    Q_INVOKABLE QColor qcolorValue(int r, int g, int b);
    Q_INVOKABLE QString funcReplace(QString param, QString strBefore, QString strAfter);
    Q_INVOKABLE QString funcSubstring(QString param, int startPos, int length);
    Q_INVOKABLE QString funcToUpper(QString param);
    Q_INVOKABLE QString funcToLower(QString param);
    Q_INVOKABLE int funcFrac(double value);
    Q_INVOKABLE int funcFloor(double value);
    Q_INVOKABLE int funcCeil(double value);
    Q_INVOKABLE int funcRound(double value);
    Q_INVOKABLE void funcDebug(QString value);
    Q_INVOKABLE QString funcNumberToWords(QString paramLanguage, double value);

private:
    RptScriptEngine* m_engine;
};
