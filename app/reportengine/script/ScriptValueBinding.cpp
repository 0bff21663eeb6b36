/*
 * Copies a script character by character and puts values in place of its slots, keeping track of
 * whether the current position is in code, a string, a template or a comment. That context decides
 * the form of each value: a literal in code, escaped text elsewhere. Inserted values are not
 * scanned themselves, so they do not alter the tracked context.
 */
#include "reportengine/ScriptValueBinding.h"

#include <QRegularExpression>

namespace {

// The body of a string literal: escapes that close no quote of any kind, start no template
// substitution, end no comment and hold no line break.
QString escapedText(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\'': escaped += QLatin1String("\\'"); break;
        case '"': escaped += QLatin1String("\\\""); break;
        case '`': escaped += QLatin1String("\\`"); break;
        case '$': escaped += QLatin1String("\\$"); break;
        case '/': escaped += QLatin1String("\\/"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        // JavaScript counts U+2028 and U+2029 as line ends, so either one unescaped would end a
        // line comment.
        case 0x2028: escaped += QLatin1String("\\u2028"); break;
        case 0x2029: escaped += QLatin1String("\\u2029"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Where code is expected: a plain decimal number as itself, anything else as a string.
QString codeLiteral(const QString& value)
{
    // Capture 1 is the sign and capture 2 the number without it, so " 12.50 " becomes 12.50 and
    // "-5" becomes (-5). An empty value, "1,000" or "0x10" does not match and becomes a string.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?)((\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)\\s*$"));
    const QRegularExpressionMatch match = number.match(value);
    if (!match.hasMatch())
        return scriptStringLiteral(value);
    // In brackets when signed, so that "3-[b]" with b = -5 stays an expression.
    return match.captured(1).isEmpty() ? match.captured(2) : QLatin1Char('(') + match.captured(1) + match.captured(2) + QLatin1Char(')');
}

enum class Context { Code, SingleQuoted, DoubleQuoted, Template, LineComment, BlockComment };

} // namespace

QString scriptStringLiteral(const QString& value)
{
    return QLatin1Char('\'') + escapedText(value) + QLatin1Char('\'');
}

QString bindScriptSlots(const QString& script, const QList<ScriptSlot>& places)
{
    QString bound;
    bound.reserve(script.size());
    // Contexts entered, innermost last; a template substitution "${" opens code inside a template
    // and remembers the brace depth it closes at.
    QList<Context> contexts{Context::Code};
    // Holds one count of open braces for each Code entry in contexts, so both lists must grow and
    // shrink together there.
    QList<int> braceDepths{0};
    qsizetype next = 0;
    auto startsSlot = [&](qsizetype at) { return next < places.size() && places.at(next).start == at; };
    for (qsizetype i = 0; i < script.size();) {
        // The slot is tested before the character is read, so the placeholder's own text does not
        // affect the context. The index next only moves forward: a slot starting before i would
        // never match and would hold up those after it.
        if (startsSlot(i)) {
            const ScriptSlot& slot = places.at(next++);
            bound += contexts.last() == Context::Code ? codeLiteral(slot.value) : escapedText(slot.value);
            i += slot.length;
            continue;
        }
        const QChar c = script.at(i);
        const QChar following = i + 1 < script.size() ? script.at(i + 1) : QChar();
        bound += c;
        ++i;
        switch (contexts.last()) {
        case Context::Code:
            if (c == QLatin1Char('\''))
                contexts.append(Context::SingleQuoted);
            else if (c == QLatin1Char('"'))
                contexts.append(Context::DoubleQuoted);
            else if (c == QLatin1Char('`'))
                contexts.append(Context::Template);
            else if (c == QLatin1Char('/') && (following == QLatin1Char('/') || following == QLatin1Char('*'))) {
                contexts.append(following == QLatin1Char('/') ? Context::LineComment : Context::BlockComment);
                bound += following;
                ++i;
            } else if (c == QLatin1Char('{'))
                ++braceDepths.last();
            else if (c == QLatin1Char('}')) {
                // In `${ {a: 1}.a }` the first closing brace lowers the depth from 1 to 0, and the
                // second finds 0 and returns to the template. An unmatched brace in the outermost
                // code is just copied, so contexts never becomes empty.
                if (braceDepths.last() == 0 && contexts.size() > 1) {
                    contexts.removeLast(); // back into the template
                    braceDepths.removeLast();
                } else if (braceDepths.last() > 0) {
                    --braceDepths.last();
                }
            }
            break;
        case Context::SingleQuoted:
        case Context::DoubleQuoted:
            if (c == QLatin1Char('\\') && i < script.size()) {
                if (!startsSlot(i)) {
                    // The character after a backslash is copied without being examined, so \' does
                    // not end the string.
                    bound += script.at(i);
                    ++i;
                }
            } else if (c == (contexts.last() == Context::SingleQuoted ? QLatin1Char('\'') : QLatin1Char('"'))
                       || c == QLatin1Char('\n')) {
                // A line break ends the string too, since a quoted JavaScript string cannot run on
                // to the next line.
                contexts.removeLast();
            }
            break;
        case Context::Template:
            if (c == QLatin1Char('\\') && i < script.size()) {
                if (!startsSlot(i)) {
                    bound += script.at(i);
                    ++i;
                }
            } else if (c == QLatin1Char('`')) {
                contexts.removeLast();
            } else if (c == QLatin1Char('$') && following == QLatin1Char('{')) {
                // The brace is taken here so that the new code context does not count it;
                // otherwise the closing brace would only lower the depth and not end the
                // substitution.
                bound += following;
                ++i;
                contexts.append(Context::Code);
                braceDepths.append(0);
            }
            break;
        case Context::LineComment:
            if (c == QLatin1Char('\n'))
                contexts.removeLast();
            break;
        case Context::BlockComment:
            if (c == QLatin1Char('*') && following == QLatin1Char('/')) {
                bound += following;
                ++i;
                contexts.removeLast();
            }
            break;
        }
    }
    return bound;
}
