// Field texts: special tags, aggregate calls, variables, formulas and value formats.
#include "reportengine/RptEngine.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptDsAbstract.h"
#include "reportengine/RptScriptEngine.h"
#include "reportengine/RptSql.h"
#include "reportengine/ScriptValueBinding.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Lets a variable or an aggregate call run over a line break.
const QRegularExpression::PatternOptions kAcrossLines =
    QRegularExpression::DotMatchesEverythingOption | QRegularExpression::MultilineOption;

// Reads numbers with a decimal point regardless of the system's language: "12.5" is one, "12,5"
// and an empty text are not.
bool readsAsNumber(const QString& value)
{
    bool ok = false;
    value.toDouble(&ok);
    if (!ok)
        value.toFloat(&ok);
    if (!ok)
        value.toInt(&ok);
    return ok;
}

const QStringList& markupTags()
{
    // Parts are compared with these as a whole and in lower case; any other part in angle brackets
    // counts as a formula.
    static const QStringList tags = {"<sub>", "</sub>", "<sup>", "</sup>", "<b>", "</b>",
                                     "<i>", "</i>", "<u>", "</u>", "<s>", "</s>"};
    return tags;
}

// Cuts a text into plain parts, bracketed variables and angle-bracket formulas.
QStringList splitParts(const QString& text)
{
    // Nothing is dropped, so the parts joined again give the text: "Sum: <1+2> pcs" becomes "Sum:
    // ", "<1+2>" and " pcs". An opening sign without its closing one leaves its part unfinished at
    // the end.
    QStringList parts;
    QString current;
    bool inside = false;
    auto endPart = [&]() {
        if (!current.isEmpty())
            parts.append(current);
        current.clear();
    };
    for (const QChar c : text) {
        if (!inside) {
            if (c == QLatin1Char('[')) {
                endPart();
                current = c;
            } else if (c == QLatin1Char(']')) {
                current += c;
                endPart();
            } else if (c == QLatin1Char('<')) {
                endPart();
                current = c;
                inside = true;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('>')) {
            current += c;
            endPart();
            inside = false;
        } else if (c == QLatin1Char('<')) {
            // A second opening sign starts a new part, so "<1 <2>" gives "<1 " and "<2>". A
            // formula therefore cannot contain this sign itself, which is why evaluateFieldText
            // hides the ones in conditions.
            endPart();
            current = c;
        } else {
            current += c;
        }
    }
    endPart();
    return parts;
}

} // namespace

QStringList findVariables(const QString& text)
{
    // The first character after the bracket must not be a digit: "[db.name]" is a variable, while
    // an index such as "[0]" is left to the script.
    static const QRegularExpression pattern(QStringLiteral("\\[\\D.*?]"), kAcrossLines);
    QStringList variables;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        variables.append(it.next().captured(0));
    return variables;
}

// The format's first letter chooses the kind, D for dates and N for numbers. A value that cannot
// be read that way, or a format that is not known, gives the value back unchanged.
QString formatValue(const QString& value, const QString& format, const QString& inputFormat)
{
    if (format.isEmpty())
        return value;
    if (format.startsWith(QLatin1Char('D'))) {
        // The input format carries a kind letter too: "Ddd.MM.yyyy" is read as "dd.MM.yyyy". It
        // serves only values without a "T", the others being read as year-first date and time.
        const QString input = inputFormat.mid(1);
        QDateTime dateTime = value.contains(QLatin1Char('T'))
            ? QDateTime::fromString(value.trimmed(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
            : QDateTime::fromString(value, input);
        // A second try reads the value as a date alone and sets the time to midnight.
        if (!dateTime.isValid() && !value.contains(QLatin1Char('T')) && !input.isEmpty())
            dateTime = QDateTime(QDate::fromString(value, input), QTime(0, 0));
        return dateTime.isValid() ? dateTime.toString(format.mid(1)) : value;
    }
    if (format.startsWith(QLatin1Char('N'))) {
        if (!readsAsNumber(value))
            return value;
        // The last character is the number of decimals and the middle is the pattern: "N#,###.##2"
        // means "#,###.##" with two. A last character that is no digit counts as 0.
        const int decimals = format.right(1).toInt();
        const QString pattern = format.mid(1, format.size() - 2);
        const double number = value.toDouble();
        if (pattern == QLatin1String("# ###.##"))
            return QLocale(QLocale::Ukrainian).toString(number, 'f', decimals).replace(QLatin1Char(','), QLatin1Char('.'));
        // The order of the replacements matters. The decimal comma becomes a point first, and only
        // then do the no-break spaces become commas; the other way round, both would end up as
        // points. 1234.5 with two decimals gives "1,234.50".
        if (pattern == QLatin1String("#,###.##"))
            return QLocale(QLocale::Ukrainian)
                .toString(number, 'f', decimals)
                .replace(QLatin1Char(','), QLatin1Char('.'))
                .replace(QChar(0x00A0), QLatin1Char(','));
        if (pattern == QLatin1String("# ###,##"))
            return QLocale(QStringLiteral("fr_FR")).toString(number, 'f', decimals);
        if (pattern == QLatin1String("#.###,##"))
            return QLocale(QLocale::German).toString(number, 'f', decimals);
        return value;
    }
    return value;
}

QVariant RptEngine::processFunctions(const QString& name, const QString& format)
{
    if (name == QLatin1String("Date")) {
        QString dateFormat = format.isEmpty() ? QLocale::system().dateFormat(QLocale::ShortFormat) : format;
        // Field formats bring their kind letter along, which is not part of the date pattern. The
        // first letter of the result is raised for patterns that begin with a day or month name.
        if (dateFormat.startsWith(QLatin1Char('D')))
            dateFormat.remove(0, 1);
        QString text = QDateTime::currentDateTime().toString(dateFormat);
        if (!text.isEmpty())
            text[0] = text.at(0).toUpper();
        return text;
    }
    if (name == QLatin1String("Time"))
        return QTime::currentTime().toString(Qt::TextDate);
    if (name == QLatin1String("LineNo"))
        return m_groupRecords[0].isEmpty() ? m_recNo + 1 : m_lineCounter;
    if (name == QLatin1String("LineCount")) {
        int largest = 0; // no entry counts one line
        for (const AggregateValue& entry : m_aggregateValues)
            if (entry.reportPage == m_currentPage)
                largest = qMax(largest, entry.lnNo);
        // Record numbers start at 0, so a highest number of 9 means ten lines.
        return largest + 1;
    }
    return QVariant();
}

QString RptEngine::expandFieldText(QString text, const QString& format)
{
    const bool angle = text.contains(QLatin1Char('<')) && text.contains(QLatin1Char('>'));
    const bool round = text.contains(QLatin1Char('(')) && text.contains(QLatin1Char(')'));
    // Both the tags and the aggregate calls need a pair of brackets, so other texts are returned
    // as they are.
    if (!angle && !round)
        return text;
    text.replace(QLatin1String("<Date>"), processFunctions(QStringLiteral("Date"), format).toString());
    text.replace(QLatin1String("<Time>"), processFunctions(QStringLiteral("Time"), format).toString());
    text.replace(QLatin1String("<Page>"), QString::number(m_pageNumber));
    // The final total exists only in the drawing pass; while sheets are being counted this is an
    // interim number.
    text.replace(QLatin1String("<TotalPages>"), QString::number(m_pageCount));
    text.replace(QLatin1String("<LineNo>"), processFunctions(QStringLiteral("LineNo"), format).toString());
    text.replace(QLatin1String("<LineCount>"), processFunctions(QStringLiteral("LineCount"), format).toString());

    // The mode becomes the first argument of the script's SUM function. "sum" has to stay first:
    // handled after another word, its replacement would also hit the SUM calls already produced
    // for that word and give them a second mode.
    static const struct { const char* word; int mode; } aggregates[] = {
        {"sum", 0}, {"avg", 1}, {"count", 2}, {"min", 4}, {"max", 3},
    };
    for (const auto& aggregate : aggregates) {
        const QString word = QString::fromLatin1(aggregate.word);
        if (!text.contains(word + QLatin1String("(["), Qt::CaseInsensitive))
            continue;
        const QString upper = word.toUpper();
        text.replace(word + QLatin1String("(["), upper + QLatin1String("(["), Qt::CaseInsensitive);
        const QRegularExpression call(QStringLiteral("(%1)\\((.*?)\\)").arg(upper), kAcrossLines);
        QStringList calls;
        for (auto it = call.globalMatch(text); it.hasNext();)
            calls.append(it.next().captured(0));
        // The brackets become quotes so that the variable's name reaches the script instead of the
        // current record's value. "avg([db.price])" turns into "AVG('db.price')" and then, below,
        // into "SUM(1,'db.price')".
        for (const QString& matched : calls) {
            QString quoted = matched;
            quoted.replace(QLatin1Char('['), QLatin1Char('\'')).replace(QLatin1Char(']'), QLatin1Char('\''));
            text.replace(matched, quoted, Qt::CaseInsensitive);
        }
        text.replace(upper + QLatin1Char('('), QStringLiteral("SUM(%1,").arg(aggregate.mode), Qt::CaseInsensitive);
    }
    return text;
}

QString RptEngine::getVariableValue(const QString& variable)
{
    QString name = variable;
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const RptPageObject* page = getPage(m_currentPage);
    if (page) {
        // The page's own data sources are asked before the host. With a source called "db",
        // "db.city" is looked up as the field "city" of the current record.
        for (RptDsAbstract* source : {static_cast<RptDsAbstract*>(page->sqlDataSource), page->inlineDataSource}) {
            if (source && name.contains(source->dsName))
                return source->getFieldValue(QString(name).remove(source->dsName + QLatin1Char('.')), m_recNo);
        }
    }
    QVariant value;
    // The host answers by filling in the value during the signal. If nobody does, the result is an
    // empty text.
    emit setValue(m_recNo, name, value, m_currentPage);
    return value.toString();
}

// Finds each variable with its place and value but leaves the text alone. The places are valid
// only for exactly this text, so it must not change before they are used.
QList<ScriptSlot> RptEngine::variableSlots(const QString& text, bool collect)
{
    static const QRegularExpression pattern(QStringLiteral("\\[\\D.*?]"), kAcrossLines);
    QList<ScriptSlot> places;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString variable = match.captured(0);
        const QString value = getVariableValue(variable);
        if (collect) {
            QString name = variable;
            name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            // A value is stored once per page object, record and name. Texts are evaluated
            // repeatedly, in both passes and for measuring, and repeats must not add entries.
            const bool known = std::any_of(m_aggregateValues.cbegin(), m_aggregateValues.cend(), [&](const AggregateValue& e) {
                return e.reportPage == m_currentPage && e.lnNo == m_recNo && e.paramName == name;
            });
            if (!known)
                m_aggregateValues.append({name, value, m_recNo, m_currentPage});
        }
        places.append({match.capturedStart(0), match.capturedLength(0), value});
    }
    return places;
}

QString RptEngine::substituteVariables(QString expression)
{
    // The values are handed over as slots and not pasted into the text, and nothing is collected
    // for the aggregates.
    return bindScriptSlots(expression, variableSlots(expression, false));
}

namespace {

// While a field text is cut into parts, each variable stands as a mark of two noncharacters
// around its number: values never take part in the cutting, and a formula binds them as data.
constexpr QChar kMarkOpen(0xFDD0);
constexpr QChar kMarkClose(0xFDD1);

// "Dear [db.name]!" becomes "Dear ", the mark numbered 0 and "!". The places must be in ascending
// order without overlap, as variableSlots delivers them.
QString markSlots(const QString& text, const QList<ScriptSlot>& places)
{
    QString marked;
    qsizetype from = 0;
    for (qsizetype n = 0; n < places.size(); ++n) {
        marked += QStringView(text).mid(from, places.at(n).start - from);
        marked += kMarkOpen + QString::number(n) + kMarkClose;
        from = places.at(n).start + places.at(n).length;
    }
    marked += QStringView(text).mid(from);
    return marked;
}

// The marks of a part as places carrying their values.
QList<ScriptSlot> markedSlots(const QString& part, const QList<ScriptSlot>& values)
{
    static const QRegularExpression mark(QStringLiteral("\\x{FDD0}(\\d+)\\x{FDD1}"));
    QList<ScriptSlot> places;
    for (auto it = mark.globalMatch(part); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // The number in the mark is the index into the values; one beyond the list yields an empty
        // value.
        places.append({match.capturedStart(0), match.capturedLength(0), values.value(match.captured(1).toInt()).value});
    }
    return places;
}

// A plain part: its marks become the values' texts.
QString fillMarks(const QString& part, const QList<ScriptSlot>& values)
{
    const QList<ScriptSlot> places = markedSlots(part, values);
    QString filled;
    qsizetype from = 0;
    // The part is read once from left to right, so brackets or marks inside a value are not
    // interpreted again.
    for (const ScriptSlot& slot : places) {
        filled += QStringView(part).mid(from, slot.start - from);
        filled += slot.value;
        from = slot.start + slot.length;
    }
    filled += QStringView(part).mid(from);
    return filled;
}

} // namespace

QString RptEngine::evaluateFieldText(RptBandObject* band, QString text, bool noFormulas, bool collect,
                                     const QString& format, const QString& inputFormat)
{
    // Aggregates are rewritten before variables are looked for; otherwise their bracketed
    // arguments would be replaced by single values.
    text = expandFieldText(text, format);
    // Marks that the text itself contains are removed, so that the ones found later can only come
    // from markSlots.
    text.remove(kMarkOpen).remove(kMarkClose);

    // Comparison signs inside an "if" condition must not open or close a formula.
    if (text.contains(QLatin1String("if"), Qt::CaseInsensitive)) {
        // The condition reaches to the first closing bracket. "<if (a<5) 1>" becomes "<if
        // (a&lt-;5) 1>", which splitParts then keeps in one piece.
        static const QRegularExpression condition(QStringLiteral("(if\\s*)\\((.*?)\\)"), kAcrossLines);
        qsizetype from = 0;
        for (QRegularExpressionMatch match = condition.match(text, from); match.hasMatch();
             match = condition.match(text, from)) {
            const QString matched = match.captured(0);
            QString protectedText = matched;
            protectedText.replace(QLatin1Char('<'), QLatin1String("&lt-;")).replace(QLatin1Char('>'), QLatin1String("&gt+;"));
            // The search goes on right behind the word "if" just handled, so the same condition is
            // not found again and the loop ends.
            from = match.capturedEnd(1);
            text.replace(matched, protectedText);
        }
    }

    // Host values are data: they are put in after the text is cut into parts, as text into plain
    // parts and as literals into formulas.
    const QList<ScriptSlot> values = variableSlots(text, collect);
    // As only marks stand in the text while it is cut, a value such as "a<b" cannot open a
    // formula.
    QStringList parts = splitParts(markSlots(text, values));
    for (QString& part : parts) {
        const bool formula = !noFormulas && !markupTags().contains(part) && part.contains(QLatin1Char('<'))
            && part.contains(QLatin1Char('>'));
        // From the first markup tag on, the rest of the text counts as plain: in "<b><1+2>" the
        // sum is shown and not calculated. Formulas before the tag have already been evaluated.
        if (!noFormulas && markupTags().contains(part))
            noFormulas = true;
        if (!formula) {
            part = fillMarks(part, values);
            continue;
        }
        RptScriptEngine* formulas = m_scriptEngines[1];
        // The engine is shared by all bands, so both properties are set again before each formula.
        // Without a band they are false and 0.
        formulas->globalObject().setProperty(QStringLiteral("showInGroup"), band ? band->showInGroup : false);
        formulas->globalObject().setProperty(QStringLiteral("groupLevel"), band ? band->groupLevel : 0);
        QString expression = part;
        // The outer signs go first and the hidden comparison signs come back afterwards; in the
        // other order the comparisons would be removed as well.
        expression.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
        expression.replace(QLatin1String("&lt-;"), QLatin1String("<")).replace(QLatin1String("&gt+;"), QLatin1String(">"));
        // The marks are located again in the finished expression, since the edits above have
        // shifted their positions.
        expression = bindScriptSlots(expression, markedSlots(expression, values));
        part = formatValue(evaluateReportScript(formulas, expression).toString(), format, inputFormat);
    }
    // The joined text is formatted only if it reads as a number or date as a whole: with a number
    // format, "Total: 1234.5" stays as it is.
    return formatValue(parts.join(QString()), format, inputFormat);
}

QImage RptEngine::getValueImage(QString name)
{
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    QImage image;
    // The host fills the image during the signal; otherwise it stays a null image.
    emit setValueImage(m_recNo, name, image, m_currentPage);
    return image;
}

QImage RptEngine::getDatabaseImage(QString name)
{
    const RptPageObject* page = getPage(m_currentPage);
    if (!page || !page->sqlDataSource)
        return QImage();
    RptSql* sql = page->sqlDataSource;
    // The name may carry the source's object name in front, which is cut off to leave the field.
    // Without an SQL source the result above is a null image.
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(sql->objectName() + QLatin1Char('.'));
    return sql->getFieldImage(name, m_recNo);
}
