// The chart definitions of one job kind: one Chart for every definition file in the kind's Targets
// folder. The main window keeps one collection for each of the kinds 3, 4, 7 and 8; each wizard
// points to the one of its kind.
#pragma once

#include "chart/definition/ChartNameDate.h"

#include <QList>
#include <QString>

#include <memory>

class Chart;

class ChartCollection {
public:
    // The category of the calibration charts, which the kind-8 collection lists first.
    static const QString CalibrationCategory;

    explicit ChartCollection(int kind);
    ~ChartCollection();
    ChartCollection(const ChartCollection&) = delete;
    ChartCollection& operator=(const ChartCollection&) = delete;

    // Empties the collection and loads every "*.xml" file directly in the kind's Targets folder.
    // Pointers to the earlier charts become invalid.
    void reload();
    void clear();

    // The first chart whose name equals name exactly; null when none.
    Chart* chartByName(const QString& name) const;
    // Chart index of the collection; null outside the list.
    Chart* chartAt(int index) const;
    int count() const { return charts.size(); }
    // One entry per chart in collection order; names in lower case when lowerCase is set.
    QList<ChartNameDate> nameDateList(bool lowerCase) const;
    // The value of the key "Category" of the standard chart template named like the chart; empty
    // when there is none.
    static QString categoryOf(const Chart& chart);

    QList<Chart*> charts; // owned
    int kind;
};

// The main window's collection of a job kind (3, 4, 7 or 8), for parts that hold no pointer to the
// main window; null when the main window made none.
ChartCollection* chartCollectionOfKind(int kind);
// The main window's collection of the kind; when it made none, own is filled with the kind's
// charts and serves instead.
ChartCollection* chartCollectionOrOwn(int kind, std::unique_ptr<ChartCollection>& own);
// The main window registers its collections here; null removes one.
void registerChartCollection(int kind, ChartCollection* collection);
