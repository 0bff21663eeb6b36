#include "mainwindow/StartUpData.h"

#include "chart/definition/ChartCollection.h"
#include "chart/definition/ShippedCharts.h"
#include "foundation/Utils.h"
#include "reports/ShippedQcTemplates.h"

namespace {

QList<ChartCollection*> writeShippedFilesAndReadCollections()
{
    // Shipped templates the user does not have yet; an edited one stays.
    installShippedQcTemplates();
    installShippedPqTemplates();
    // Before the collections and the template lists are read: a first start has charts to measure.
    ShippedCharts::installMissing();
    QList<ChartCollection*> collections;
    for (int kind : {Utils::ChartKind, Utils::VltKind, Utils::PictalKind, Utils::SecondChartKind}) {
        auto* collection = new ChartCollection(kind);
        collection->reload();
        collections.append(collection);
    }
    return collections;
}

} // namespace

StartUpData::StartUpData()
    : collections_(std::async(std::launch::async, writeShippedFilesAndReadCollections))
{
}

StartUpData::~StartUpData()
{
    // A window that failed before it took the collections still waits for the work and frees them.
    if (collections_.valid())
        qDeleteAll(collections_.get());
}

QList<ChartCollection*> StartUpData::takeCollections()
{
    return collections_.get();
}
