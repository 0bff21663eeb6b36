// Field text expressions, the report script's functions and aggregates.
#include "ReportHost.h"
#include "ReportTestSupport.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptScriptEngine.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Feeds expression texts to a report engine and compares what comes back with fixed results. SetUp
// loads a fixture report and gives the host a small table of variable answers; evaluate() then
// sends a text through evaluateFieldText, which asks that host for bracketed names. The aggregate
// tests put rows straight into the engine's aggregateValues() first, since the SUM of the report
// script reads its numbers there. Script functions and substituted code are run on one of the
// engine's script engines with evaluateReportScript.
class Expressions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine.loadReport(reportFixture("inline_source.xml")));
        // A name outside the table gives an invalid QVariant, which is why "[nobody]" prints as an
        // empty text.
        host.values = [](int, const QString& name, int) -> QVariant {
            static const QHash<QString, QVariant> values = {
                {"a", 3}, {"b", 2.5}, {"five", 5}, {"when", "2024-03-05T10:20:30"}, {"word", "it's \"x\"\n"},
                {"total", 150}};
            return values.value(name);
        };
    }
    // The second false keeps the call from recording aggregate rows; the collecting test passes
    // true there.
    QString evaluate(const QString& text, const QString& format = {}, const QString& inputFormat = {})
    {
        return engine.evaluateFieldText(&band, text, false, false, format, inputFormat);
    }

    // Must stand before host, which takes a reference to it and is destroyed first.
    RptEngine engine;
    ReportHost host{engine};
    RptBandObject band{nullptr};
};

} // namespace

TEST_F(Expressions, FieldTextTable)
{
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    // Angle brackets compute: <[a]*[b]> is 3 * 2.5 = 7.5. Without them sum and max, in any case,
    // are only rewritten as SUM calls with mode 0 or 3. A text that starts with a plain tag is
    // left whole, so the later <1+1> stays, while a leading <1+1> becomes 2. A number in brackets
    // is no variable.
    struct { const char* text; const char* format; const char* expected; } cases[] = {
        {"<[a]*[b]>", "", "7.5"},
        {"[five]", "N# ###.##2", "5.00"},
        {"[five]", "N#.###,##2", "5,00"},
        {"<b>bold</b> <1+1>", "", "<b>bold</b> <1+1>"},
        {"<1+1> <b>bold</b>", "", "2 <b>bold</b>"},
        {"<if ([a] < 5) 'low'; else 'high';>", "", "low"},
        {"sum([a])", "", "SUM(0,'a')"},
        {"MaX([a])", "", "SUM(3,'a')"},
        {"[1] and [a]", "", "[1] and 3"},
        {"<Date>", "Ddd.MM.yyyy", ""},  // today, below
        {"[when]", "Ddd.MM.yyyy", "05.03.2024"},
        {"[nobody]", "", ""},
        {"<Substring('abc', 7, 2)>", "", ""},
        {"<[undefinedName] + nothing>", "", "ReferenceError: nothing is not defined"},
    };
    for (const auto& c : cases) {
        const QString expected = QString::fromLatin1(c.text) == "<Date>" ? today : QString::fromLatin1(c.expected);
        EXPECT_EQ(evaluate(QString::fromLatin1(c.text), QString::fromLatin1(c.format)), expected) << c.text;
    }
}

TEST_F(Expressions, VariablesAskTheHostPerOccurrenceAndSourcesFirst)
{
    host.asked.clear();
    // Outside angle brackets the plus is plain text, so the result is "3+3" and not 6.
    EXPECT_EQ(evaluate("[a]+[a]"), "3+3");
    EXPECT_EQ(host.asked.value("a"), 2);

    engine.prepareDataSets(); // opens the inline sources "inks" and "headed"
    // Drops the two requests counted above, so that an empty record proves the host was not asked
    // for headed.name.
    host.asked.clear();
    EXPECT_EQ(evaluate("[headed.name]"), "first");
    EXPECT_TRUE(host.asked.isEmpty()) << "served by the page's data source";
}

TEST_F(Expressions, AggregatesSumPrintedValues)
{
    // The three amounts give 7 + 3 + 9 = 19 and 19 / 3 = 6.33; the row named "other" must stay
    // out, or the sum would be 119.
    engine.aggregateValues() = {{"amount", 7, 0, 0}, {"amount", 3, 1, 0}, {"amount", 9, 2, 0}, {"other", 100, 0, 0}};
    struct { const char* text; const char* expected; } cases[] = {
        {"<sum([amount])>", "19"}, {"<AVG([amount])>", "6.333333333333333"}, {"<count([amount])>", "3"},
        {"<min([amount])>", "3"},  {"<max([amount])>", "9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluate(QString::fromLatin1(c.text)), QString::fromLatin1(c.expected)) << c.text;

    // Collecting records each variable once per record and page.
    engine.aggregateValues().clear();
    engine.evaluateFieldText(&band, "[a] [a] [b]", false, true);
    // Three occurrences make two rows, one for a and one for b. The size is asserted because the
    // next line reads row 0.
    ASSERT_EQ(engine.aggregateValues().size(), 2);
    EXPECT_EQ(engine.aggregateValues()[0].paramName, "a");
}

TEST_F(Expressions, ScriptFunctionTable)
{
    RptScriptEngine* script = engine.scriptEngine(1);
    // Round goes away from zero at a half. Frac gives the fraction in rounded hundredths: 0.999
    // becomes 100, 34.5 becomes 35, and -1.25 gives 75, its distance from -2. A Substring start
    // past the end gives an empty text.
    struct { const char* code; const char* expected; } cases[] = {
        {"Round(2.5)", "3"},           {"Round(-2.5)", "-3"},        {"Floor(-2.5)", "-3"},
        {"Ceil(2.1)", "3"},            {"Frac(3.999)", "100"},       {"Frac(12.345)", "35"},
        {"Frac(-1.25)", "75"},         {"Substring('abc', 9, 2)", ""}, {"Substring('abcdef', 1, 3)", "bcd"},
        {"Replace('a-b-c', '-', '+')", "a+b+c"}, {"ToUpper('abc')", "ABC"}, {"ToLower('ABC')", "abc"},
        {"NumberToWords('ENG', 21)", "twenty-one"}, {"QColor(1, 2, 3)", "#010203"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluateReportScript(script, QString::fromLatin1(c.code)).toString(), QString::fromLatin1(c.expected))
            << c.code;
}

TEST_F(Expressions, SumModesAndGroupLists)
{
    RptScriptEngine* script = engine.scriptEngine(1);
    // Record 5 has two "v" rows, one of them empty. Ungrouped, mode 2 counts 7, 3 and 9 and skips
    // the empty one; mode 4 takes their minimum. The negative "w" rows show that the maximum does
    // not start from 0.
    engine.aggregateValues() = {{"v", 7, 3, 0}, {"v", 3, 4, 0}, {"v", "", 5, 0}, {"v", 9, 5, 0}, {"w", -4, 0, 0}, {"w", -2, 1, 0}};
    script->globalObject().setProperty("groupLevel", -1);
    script->globalObject().setProperty("showInGroup", false);
    struct { const char* code; double expected; } cases[] = {
        {"SUM(2, 'v')", 3}, {"SUM(4, 'v')", 3}, {"SUM(3, 'w')", -2}, {"SUM(1, 'none')", 0}, {"SUM(0, \"'v'\")", 19},
        {"SUM(7, 'v')", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(evaluateReportScript(script, QString::fromLatin1(c.code)).toNumber(), c.expected) << c.code;

    // Group level 1 now limits SUM to these records: 3 + 9 = 12, without the 7 of record 3.
    engine.groupRecords(1) = {4, 5};
    script->globalObject().setProperty("groupLevel", 1);
    script->globalObject().setProperty("showInGroup", true);
    EXPECT_DOUBLE_EQ(evaluateReportScript(script, "SUM(0, 'v')").toNumber(), 12) << "records 4 and 5 only";
    EXPECT_DOUBLE_EQ(evaluateReportScript(script, "SUM(2, 'v')").toNumber(), 3) << "the empty value of record 5 counts in a group";
}

TEST_F(Expressions, SubstitutedValuesStayInsideTheirLiteral)
{
    // Text becomes a quoted, escaped literal, while a number is put in bare, so that 150 > 100
    // compares numbers.
    EXPECT_EQ(engine.substituteVariables("[word] == 1"), "'it\\'s \\\"x\\\"\\n' == 1");
    EXPECT_EQ(engine.substituteVariables("[total] > 100"), "150 > 100");
    EXPECT_EQ(engine.substituteVariables("[nobody] == ''"), "'' == ''");
    // The value cannot end its literal and run code of its own.
    host.values = [](int, const QString&, int) -> QVariant { return "'); throw 1; ('"; };
    // Getting the same string back shows that its quote was escaped; otherwise the throw would run
    // and the result would be an error.
    EXPECT_EQ(evaluateReportScript(engine.scriptEngine(2), engine.substituteVariables("[x]")).toString(), "'); throw 1; ('");
}

TEST(ScriptErrors, AreLoggedWithTheirLine)
{
    RptEngine engine;
    MessageLogCapture log;
    // The first line is valid, so the logged line number has to come from the failing statement.
    const QJSValue result = evaluateReportScript(engine.scriptEngine(0), "var a = 1;\nundefinedFunction();");
    EXPECT_TRUE(result.isError());
    EXPECT_TRUE(log.contains("Uncaught exception at line 2")) << log.messages.join('|').toStdString();
}
