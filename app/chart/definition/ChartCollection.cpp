/*
 * Loads the chart definitions of one job kind from that kind's folder and owns them as raw
 * pointers in one list. A reload empties the list, reads each xml file through Chart::load, looks
 * up the chart's category among the standard templates and only then places it, since the place
 * can depend on the category. Look-ups by name or index hand out pointers into the list, which
 * hold until the next clear or reload. The free functions share collections through the object
 * registry, under a name made from the kind.
 */
#include "chart/definition/ChartCollection.h"

#include "chart/definition/Chart.h"

#include "foundation/ObjectRegistry.h"
#include "foundation/Utils.h"
#include "jobs/ChartTemplate.h"

#include <QDir>
#include <QFileInfo>

const QString ChartCollection::CalibrationCategory = QStringLiteral("Sensing Unit Calibration");

ChartCollection::ChartCollection(int kind)
    : kind(kind)
{
}

ChartCollection::~ChartCollection() { clear(); }

void ChartCollection::reload()
{
    // Clearing comes before the folder check, so a kind without a folder ends with an empty list
    // and not with its earlier charts.
    clear();
    const QString folder = Utils::GetTargetsFolder(kind);
    if (folder.isEmpty())
        return;
    // Files directly in the folder, in listing order; hidden files and subfolders are not visited.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        // The comparison is case-sensitive: "a.xml" is read, "a.XML" is passed over.
        if (file.suffix() != QLatin1String("xml"))
            continue;
        // Held by a unique_ptr until it is listed, so a definition that fails to load is freed by
        // the continue.
        auto chart = std::make_unique<Chart>();
        if (!chart->load(file))
            continue; // the load has logged why
        chart->category = categoryOf(*chart);
        // Calibration charts go first in the calibration tool's list (and so end up reversed).
        if (kind == Utils::SecondChartKind && chart->category == CalibrationCategory)
            charts.prepend(chart.release());
        else
            charts.append(chart.release());
    }
}

void ChartCollection::clear()
{
    while (!charts.isEmpty())
        delete charts.takeFirst();
}

Chart* ChartCollection::chartByName(const QString& name) const
{
    for (Chart* chart : charts)
        if (chart->name == name)
            return chart;
    return nullptr;
}

Chart* ChartCollection::chartAt(int index) const
{
    return index >= 0 && index < charts.size() ? charts.at(index) : nullptr;
}

QList<ChartNameDate> ChartCollection::nameDateList(bool lowerCase) const
{
    QList<ChartNameDate> list;
    list.reserve(charts.size());
    for (const Chart* chart : charts)
        list.append({lowerCase ? chart->name.toLower() : chart->name, chart->category, chart->date});
    return list;
}

QString ChartCollection::categoryOf(const Chart& chart)
{
    // The standard templates whatever the collection's kind; the look-up leaves the current list alone.
    for (const ChartTemplate* t : TemplateLists::instance().standardTemplates) {
        if (t->name != chart.name)
            continue;
        for (const auto& [key, value] : t->values)
            if (key == QLatin1String("Category"))
                return value;
        // The first template with the chart's name decides; without a "Category" key the result is
        // empty and later templates of that name are not tried.
        return {};
    }
    return {};
}

namespace {

QString registryName(int kind) { return QStringLiteral("ChartCollection%1").arg(kind); }

} // namespace

ChartCollection* chartCollectionOfKind(int kind)
{
    return registeredObject<ChartCollection>(registryName(kind));
}

ChartCollection* chartCollectionOrOwn(int kind, std::unique_ptr<ChartCollection>& own)
{
    if (ChartCollection* registered = chartCollectionOfKind(kind))
        return registered;
    // The result points into own, so own has to live as long as the caller uses the collection.
    own = std::make_unique<ChartCollection>(kind);
    own->reload();
    return own.get();
}

void registerChartCollection(int kind, ChartCollection* collection)
{
    objectRegistry().registerObject<ChartCollection>(registryName(kind), collection);
}
