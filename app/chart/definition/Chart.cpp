/*
 * Fills a Chart from an XML definition file. load collects the children of the "settings" root as
 * pairs of key and text, and once the document has parsed to its end it hands each pair to
 * readSettings. That looks the key up in the table, whose entry tells how to convert the text and
 * which member receives it. fileInFolder stands apart: it joins a file name to a folder and
 * refuses names that would lead out of it.
 */
#include "chart/definition/Chart.h"

#include "foundation/Logs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <array>

namespace {

// The form also fixes the C++ type behind the untyped pointer: int for Integer and Micrometres,
// bool for Flag, double for Double and MicrometresFraction, QString for Text, QStringList for
// List. The compiler cannot check this, so an entry whose form does not fit its member would write
// through a pointer of the wrong type.
enum class Form { Integer, Flag, Double, Text, Micrometres, MicrometresFraction, List };

// One key of the definition file: its form and where it goes. The table's order is the order in
// which keys are compared.
struct Key {
    const char* name;
    Form form;
    // Gives the member's address within the chart passed in, so one constant table serves all
    // Chart objects.
    void* (*field)(Chart&);
};

// The lambda captures nothing and so converts to the plain function pointer in Key. member may be
// a nested one, such as targetsize.x.
#define CHART_KEY(key, form, member) Key{key, Form::form, [](Chart& c) -> void* { return &c.member; }}

// Names must be in lower case, because load lowers the element names before the comparison. The
// dot in "targetsize.x" is part of a single element name and does not stand for nesting.
const std::array keys = {
    CHART_KEY("patchesx", Integer, patchesx),
    CHART_KEY("patchesy", Integer, patchesy),
    CHART_KEY("desiredpatchesx", Integer, desiredpatchesx),
    CHART_KEY("desiredpatchesy", Integer, desiredpatchesy),
    CHART_KEY("maxpatchesx", Integer, maxpatchesx),
    CHART_KEY("maxpatchesy", Integer, maxpatchesy),
    CHART_KEY("numberofpatches", Integer, numberofpatches),
    CHART_KEY("targetsize.x", Micrometres, targetsize.x),
    CHART_KEY("targetsize.y", Micrometres, targetsize.y),
    CHART_KEY("pagesize.x", Micrometres, pagesize.x),
    CHART_KEY("pagesize.y", Micrometres, pagesize.y),
    CHART_KEY("autopositioning", Flag, autopositioning),
    CHART_KEY("deviceqmx", Flag, deviceqmx),
    CHART_KEY("deviceqmxvq", Flag, deviceqmxvq),
    CHART_KEY("devicepivra", Flag, devicepivra),
    CHART_KEY("devicenox", Flag, devicenox),
    CHART_KEY("devicequillor", Flag, devicequillor),
    CHART_KEY("usergb", Flag, usergb),
    CHART_KEY("usecmyk", Flag, usecmyk),
    CHART_KEY("usencolor", Flag, usencolor),
    CHART_KEY("aperture2mm", Flag, aperture2mm),
    CHART_KEY("aperture6mm", Flag, aperture6mm),
    CHART_KEY("aperture8mm", Flag, aperture8mm),
    CHART_KEY("scalefactor", Double, scalefactor),
    CHART_KEY("numberofpages", Integer, numberofpages),
    CHART_KEY("patchmarginx", MicrometresFraction, patchmarginx),
    CHART_KEY("patchmarginy", MicrometresFraction, patchmarginy),
    CHART_KEY("patchsizex", MicrometresFraction, patchsizex),
    CHART_KEY("patchsizey", MicrometresFraction, patchsizey),
    CHART_KEY("minpatchsizex", MicrometresFraction, minpatchsizex),
    CHART_KEY("minpatchsizey", MicrometresFraction, minpatchsizey),
    CHART_KEY("printermedia", Text, printermedia),
    CHART_KEY("targetversion", Text, targetversion),
    CHART_KEY("comment", Text, comment),
    CHART_KEY("manualposqmx", Flag, manualposqmx),
    CHART_KEY("manualpospivra", Flag, manualpospivra),
    CHART_KEY("postscript", Flag, postscript),
    CHART_KEY("showleftheader", Flag, showleftheader),
    CHART_KEY("showreferencearea", Flag, showreferencearea),
    CHART_KEY("showrightheader", Flag, showrightheader),
    CHART_KEY("inverthorizontal", Flag, inverthorizontal),
    CHART_KEY("invertvertical", Flag, invertvertical),
    CHART_KEY("borderleft", Double, borderleft),
    CHART_KEY("borderright", Double, borderright),
    CHART_KEY("bordertop", Double, bordertop),
    CHART_KEY("borderbottom", Double, borderbottom),
    CHART_KEY("rowbyrow", Flag, rowbyrow),
    CHART_KEY("fillpage", Flag, fillpage),
    CHART_KEY("referencefile", Text, referencefile),
    CHART_KEY("previewfile", Text, previewfile),
    CHART_KEY("advancedmode", Flag, advancedmode),
    CHART_KEY("usereferenceid", Flag, usereferenceid),
    CHART_KEY("usereferencename", Flag, usereferencename),
    CHART_KEY("random", Flag, random),
    CHART_KEY("verificationpatches", Flag, verificationpatches),
    CHART_KEY("file_format", Text, file_format),
    CHART_KEY("save_spectral", Flag, save_spectral),
    CHART_KEY("save_lab", Flag, save_lab),
    CHART_KEY("save_xyz", Flag, save_xyz),
    CHART_KEY("save_density", Flag, save_density),
    CHART_KEY("filename", List, filename),
};

#undef CHART_KEY

// The text of the current element and its descendants. Entity references are not expanded: the
// reader resolves no external entity, and a definition needs none.
QString elementText(QXmlStreamReader& reader)
{
    // The reader already stands on the start tag, so depth begins at 1 and the loop ends after the
    // matching end tag, where the caller can go on with the next sibling. An element holding "x",
    // then a child holding "y", gives "xy". A syntax error makes atEnd true and ends the loop as
    // well; load finds it through hasError.
    QString text;
    for (int depth = 1; depth > 0 && !reader.atEnd();) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters: text += reader.text(); break;
        default: break;
        }
    }
    return text;
}

} // namespace

bool Chart::load(const QFileInfo& file)
{
    // Name and date come from the file's entry on disk and are set before it is opened, so they
    // hold even when load returns false. Only the last suffix is dropped: "a.b.xml" gives "a.b".
    name = file.completeBaseName();
    date = file.lastModified().date();

    QFile input(file.filePath());
    if (!input.open(QIODevice::ReadOnly)) {
        writeErrorLog(QStringLiteral("Chart: Cannot open file ") + file.fileName());
        return false;
    }
    // Parse the whole document before storing anything, so a broken file leaves the defaults.
    QList<QPair<QString, QString>> values;
    QXmlStreamReader reader(&input);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A root of another name is skipped with all its content, so a well-formed file of that
        // kind changes no setting and still returns true. Unlike the keys, this name is compared
        // with its case.
        if (reader.name() != QLatin1String("settings")) {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            const QString key = reader.name().toString().toLower();
            values.append({key, elementText(reader)});
        }
    }
    if (reader.hasError()) {
        writeErrorLog(QStringLiteral("Chart: Cannot read file ") + file.fileName());
        return false;
    }
    // Pairs are applied in document order: a repeated key overwrites the earlier value, while each
    // "filename" is added to the list. The fields are not reset first, so load into a fresh Chart,
    // or the file names of two definitions pile up.
    for (const auto& [key, value] : values)
        readSettings(key, value);
    return true;
}

// Stores one value in the member its key names; a key that is not in the table is ignored. Text
// that cannot be converted sets the field to 0 or false and does not keep the default.
void Chart::readSettings(const QString& key, const QString& value)
{
    for (const Key& k : keys) {
        if (key != QLatin1String(k.name))
            continue;
        void* field = k.field(*this);
        bool ok = false;
        switch (k.form) {
        case Form::Integer: {
            const int n = value.toInt(&ok);
            *static_cast<int*>(field) = ok ? n : 0;
            break;
        }
        case Form::Flag: {
            // Flags are numbers: "1" and "-1" give true, while "0" and the word "true" give false.
            const int n = value.toInt(&ok);
            *static_cast<bool*>(field) = ok && n != 0;
            break;
        }
        case Form::Double: {
            const double d = value.toDouble(&ok);
            *static_cast<double*>(field) = ok ? d : 0.0;
            break;
        }
        case Form::Micrometres: {
            // 297900 becomes 297.
            const int n = value.toInt(&ok);
            *static_cast<int*>(field) = ok ? n / 1000 : 0; // whole millimetres, cut toward zero
            break;
        }
        case Form::MicrometresFraction: {
            // The fraction is kept here: 7500 becomes 7.5.
            const double d = value.toDouble(&ok);
            *static_cast<double*>(field) = ok ? d / 1000.0 : 0.0;
            break;
        }
        case Form::Text: *static_cast<QString*>(field) = value; break;
        case Form::List: static_cast<QStringList*>(field)->append(value); break;
        }
        return;
    }
}

// Works on the text of the path alone, so the file need not exist. An empty result stands for both
// an empty name and a refused one; only the refusal is logged.
QString Chart::fileInFolder(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    QString relative = name;
    // Done before the tests, so that "..\x" is judged just like "../x".
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString base = QDir::cleanPath(folder);
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + relative);
    // The name must be relative, hold no colon as a drive letter would, and have no ".." segment,
    // not even one that stays inside, as in "a/../b.txt". The last test also refuses ".", which
    // resolves to the folder itself; its added slash keeps a sibling with a longer name from
    // matching.
    const bool inside = QDir::isRelativePath(relative) && !relative.contains(QLatin1Char(':'))
        && !relative.split(QLatin1Char('/')).contains(QStringLiteral("..")) && joined.startsWith(base + QLatin1Char('/'));
    if (!inside) {
        writeErrorLog(QStringLiteral("Chart: refused file name outside its folder: ") + name);
        return {};
    }
    return joined;
}
