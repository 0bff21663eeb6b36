// What the first window reads from the data folder: the shipped files it lacks, written, and the
// chart collections of every kind, read. None of it touches a widget, so it is done on a thread of
// its own while the window's form is built; the window takes the collections once the form stands.
#pragma once

#include <QList>

#include <future>

class ChartCollection;

class StartUpData {
public:
    // Begins at once; the data folder must be settled (moved, restored) before.
    StartUpData();
    ~StartUpData();

    StartUpData(const StartUpData&) = delete;
    StartUpData& operator=(const StartUpData&) = delete;

    // Waits for the work and hands over the collections, one per kind, read after every shipped
    // file was written (a first start has its shipped charts and templates in them).
    QList<ChartCollection*> takeCollections();

private:
    std::future<QList<ChartCollection*>> collections_;
};
