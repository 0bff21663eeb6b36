// Job templates, template categories and the store of the three template folders.
#include "jobs/ChartTemplate.h"

#include "jobs/Job.h"

#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>

namespace {

// Every piece before a separator, trimmed (empty ones too); the piece after the last separator
// only when `keepLast` says so for it.
QStringList cutList(const QString& text, QChar separator, bool keepNonEmptyLast)
{
    // split() yields at least one piece even for empty text, so takeLast() has something to take.
    // With ',' and true, "a, b," gives "a" and "b", while "a,,b" gives "a", "" and "b".
    QStringList pieces = text.split(separator);
    QString last = pieces.takeLast().trimmed();
    for (QString& piece : pieces)
        piece = piece.trimmed();
    if (keepNonEmptyLast && !last.isEmpty())
        pieces.append(last);
    return pieces;
}

} // namespace

// Expects a fresh object: settings are appended to values, which is not emptied first. False,
// after a log entry, means that no member was changed.
bool ChartTemplate::ReadTemplate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        writeErrorLog(QStringLiteral("ReadTemplate: Cannot open file ") + path);
        return false;
    }
    QDomDocument document;
    if (!document.setContent(&file, false)) {
        writeErrorLog(QStringLiteral("ReadTemplate: Cannot read file ") + path);
        return false;
    }
    name = jobNameFromFile(path);
    forQmx = forPivra = forNox = true;

    // A document with another root element still counts as read; it leaves the name set, no values
    // added and the three flags true.
    for (QDomElement root = document.firstChildElement(QStringLiteral("StandardTemplate")); !root.isNull();
         root = root.nextSiblingElement(QStringLiteral("StandardTemplate"))) {
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // The three device tags are matched without regard to case and set flags; other tags
            // become settings under their own spelling.
            const QString lower = e.tagName().toLower();
            bool* flag = lower == QLatin1String("deviceqmx")     ? &forQmx
                : lower == QLatin1String("devicepivra") ? &forPivra
                : lower == QLatin1String("devicenox")   ? &forNox
                                                        : nullptr;
            if (!flag) {
                values.append({e.tagName(), e.text()});
                continue;
            }
            // Text that is no integer keeps the default of true: "0" clears the flag, "2" sets it,
            // "yes" changes nothing.
            bool isNumber = false;
            const int number = e.text().toInt(&isNumber);
            if (isNumber)
                *flag = number != 0;
        }
    }
    return true;
}

bool ChartTemplate::getValue(const QString& key, QString& value) const
{
    for (const auto& pair : values) {
        if (pair.first.compare(key, Qt::CaseInsensitive) == 0) {
            value = pair.second;
            return true;
        }
    }
    return false;
}

// The second key is tried only when the first is absent; a first key with empty text still wins.
bool ChartTemplate::getEitherValue(const QString& first, const QString& second, QString& value) const
{
    return getValue(first, value) || getValue(second, value);
}

// Reads the settings, so it must follow ReadTemplate(). Without a Category setting the list ends
// empty.
void ChartTemplate::readCategories()
{
    categories.clear();
    QString value;
    if (getValue(QStringLiteral("Category"), value))
        categories = cutList(value, ',', true);
}

TemplateLists& TemplateLists::instance()
{
    // Built once, under the guard of function-local statics, and released at exit.
    static TemplateLists* lists = [] {
        static TemplateLists store;
        // The store is passed in because a call to instance() from within this initialiser would
        // enter the same static again before it is ready.
        loadTemplateLists(store);
        return &store;
    }();
    return *lists;
}

TemplateLists::~TemplateLists()
{
    clear();
}

// The lists own their templates. Pointers taken earlier from templates() or listByKind() dangle
// after this, so a reload must not happen while one is in use.
void TemplateLists::clear()
{
    for (auto* list : {&standardTemplates, &vltTemplates, &pictalTemplates, &noTemplates}) {
        qDeleteAll(*list);
        list->clear();
    }
    for (auto* list : {&standardCategories, &vltCategories, &pictalCategories, &noCategories})
        list->clear();
}

const QList<ChartTemplate*>& TemplateLists::templates(int kind) const
{
    switch (kind) {
    case Standard: return standardTemplates;
    case Vlt: return vltTemplates;
    case Pictal: return pictalTemplates;
    default: return noTemplates;
    }
}

const QStringList& TemplateLists::categories(int kind) const
{
    switch (kind) {
    case Standard: return standardCategories;
    case Vlt: return vltCategories;
    case Pictal: return pictalCategories;
    default: return noCategories;
    }
}

ChartTemplate* TemplateLists::listByKind(int index) const
{
    if (selectedKind < Standard || selectedKind > Pictal)
        return nullptr;
    const auto& list = templates(selectedKind);
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

void loadTemplateLists(TemplateLists& lists)
{
    lists.clear();
    const struct {
        QString root;
        const char* sub;
        QList<ChartTemplate*>& templates;
        QStringList& categories;
    } folders[] = {
        {Utils::GetDataFolder(), "StandardTemplates", lists.standardTemplates, lists.standardCategories},
        {Utils::GetVltFolder(), "VLTTemplates", lists.vltTemplates, lists.vltCategories},
        {Utils::GetPictalFolder(), "PQTemplates", lists.pictalTemplates, lists.pictalCategories},
    };
    for (const auto& f : folders) {
        const QString sub = QString::fromLatin1(f.sub);
        Utils::EnsureFolder(f.root, sub);
        loadTemplatesFromFolder(f.root + '/' + sub, f.templates, f.categories);
    }
}

void loadTemplatesFromFolder(const QString& folder, QList<ChartTemplate*>& templates, QStringList& categories)
{
    // Subfolders are not entered, and the iterator promises no sorted order, so a template's index
    // may differ after another load.
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString fileName = it.fileName();
        if (fileName == QLatin1String("category.xml")) {
            loadTemplateCategories(it.fileInfo().absoluteFilePath(), categories);
        } else if (path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
            auto* chartTemplate = new ChartTemplate;
            if (chartTemplate->ReadTemplate(path)) {
                chartTemplate->readCategories();
                templates.append(chartTemplate);
            } else {
                delete chartTemplate;
            }
        }
    }
}

void loadTemplateCategories(const QString& path, QStringList& categories)
{
    // Emptied before the file is opened, so a failed read leaves no categories rather than old
    // ones.
    categories.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug().noquote() << "Could not open template categories xml  file " + path;
        return;
    }
    QDomDocument document;
    // firstChildElement() on a null element gives null again, so broken XML and a missing element
    // at either level meet in the one check below.
    const QDomElement list = document.setContent(&file, false)
        ? document.firstChildElement(QStringLiteral("TemplateCategories")).firstChildElement(QStringLiteral("CategoryList"))
        : QDomElement();
    if (list.isNull()) {
        qDebug().noquote() << "Could not parse template categories xml  file " + path;
        return;
    }
    // The piece after the last line break is dropped: "\nA\nB\n  " gives "", "A" and "B", and a
    // list on a single line without a break gives nothing.
    categories = cutList(list.text(), '\n', false);
}
