/*
 * Colours SQL text block by block for Qt's syntax highlighter. The constructor pairs each pattern
 * with its format in m_rules; highlightBlock() applies the rules in that order and then paints
 * block comments over the result. A later format overwrites an earlier one, so the order of the
 * rules decides the colour. The block state carries an unclosed comment over to the next block.
 */
#include "reportengine/SQLHighlighter.h"

#include "reportengine/SqlKeywords.h"

namespace {

enum StyleId { Comments = 0, QuotedStrings = 1, PrimaryKeywords = 2, TypeKeywords = 3, ExoticKeywords = 4 };

// style() searches this table by id and not by index, so the rows may be reordered.
const SQLHighlighter::Style kStyles[] = {
    {Comments, QStringLiteral("comments"), QStringLiteral("green"), false, false},
    {QuotedStrings, QStringLiteral("quoted strings"), QStringLiteral("black"), false, false},
    {PrimaryKeywords, QStringLiteral("primary keywords"), QStringLiteral("blue"), false, false},
    {TypeKeywords, QStringLiteral("type keywords"), QStringLiteral("darkGreen"), false, false},
    {ExoticKeywords, QStringLiteral("more exotic keywords"), QStringLiteral("darkBlue"), false, false},
};

// Turns "select from" into "\b(select|from)\b"; the word boundaries keep "select" from matching
// inside "selected".
QString keywordPattern(const char* words)
{
    return QStringLiteral("\\b(") + QString::fromLatin1(words).replace(QLatin1Char(' '), QLatin1Char('|'))
        + QStringLiteral(")\\b");
}

} // namespace

SQLHighlighter::Style SQLHighlighter::style(int id)
{
    for (const Style& s : kStyles)
        if (s.id == id)
            return s;
    return Style();
}

QTextCharFormat SQLHighlighter::format(int id)
{
    const Style s = style(id);
    QTextCharFormat format;
    format.setForeground(QColor(s.colour));
    format.setFontItalic(s.italic);
    // 700 and 400 are the values of QFont::Bold and QFont::Normal in Qt 6.
    format.setFontWeight(s.bold ? 700 : 400);
    return format;
}

SQLHighlighter::SQLHighlighter(QObject* parent)
    : QSyntaxHighlighter(parent)
{
    const auto insensitive = QRegularExpression::CaseInsensitiveOption;
    const struct { QString pattern; int style; } rules[] = {
        {QStringLiteral("--[^\n]*"), Comments},
        {QStringLiteral("//[^\n]*"), Comments},
        {QStringLiteral("\".*\""), QuotedStrings},
        {QStringLiteral("'.*'"), QuotedStrings},
        {keywordPattern(sqlkeywords::kPrimary), PrimaryKeywords},
        {keywordPattern(sqlkeywords::kTypes), TypeKeywords},
        {keywordPattern(sqlkeywords::kExotic), ExoticKeywords},
    };
    // Patterns are compiled once here, because highlightBlock() runs again whenever a block
    // changes.
    for (const auto& rule : rules)
        m_rules.append({QRegularExpression(rule.pattern, insensitive), format(rule.style)});
}

void SQLHighlighter::highlightBlock(const QString& text)
{
    for (const Rule& rule : std::as_const(m_rules))
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), rule.format);
        }

    // Set on each pass, so a block whose comment has since been closed loses its old state 1.
    setCurrentBlockState(0);
    // State 1 means that the previous block ended inside a comment, so painting starts at column
    // 0. The first block sees -1 and searches for an opening mark.
    qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(m_commentStart);
    const QTextCharFormat comment = format(Comments);
    while (start >= 0) {
        const QRegularExpressionMatch end = m_commentEnd.match(text, start);
        qsizetype length;
        if (!end.hasMatch()) {
            setCurrentBlockState(1);
            // An unclosed comment takes the rest of the block; the next search then starts at the
            // end of the text, finds nothing and ends the loop.
            length = text.size() - start;
        } else {
            length = end.capturedEnd() - start;
        }
        setFormat(int(start), int(length), comment);
        start = text.indexOf(m_commentStart, start + length);
    }
}
