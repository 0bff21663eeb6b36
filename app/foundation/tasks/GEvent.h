// The program's own posted event: type 1000 with a sub-type from one table for the whole program
// and an optional pointer. Heap instances are posted (Qt deletes them after delivery); stack
// instances are handed by value to a wizard's dispatchGEvent.
#pragma once

#include <QCoreApplication>
#include <QEvent>

class GEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = QEvent::User; // 1000

    // Sub-types; receivers accept every GEvent, also of sub-types they do not handle.
    enum SubType {
        ApplicationMouseEvent = 0, // relayed synchronously; the event's type is the mouse event's
        ShowPreparationText = 1,
        HideProgressText = 2,
        InsertTargetFailed = 3,
        InsertTargetDone = 4,
        DeleteJob = 5,
        CopyJobToUnit = 6,
        CopyFromUnitEnded = 7,
        SendingToUnitEnded = 8,
        MeasuringSetupChanged = 9,
        PrinterDeleted = 10,
        CopyJobToLocal = 11,
        ShowNewestSpotRecord = 12,
        AcquiringImage = 13,
        QrCodeJobDetected = 14,
        WorkerQuestion = 15,
    };

    explicit GEvent(int subType, void* data = nullptr, QEvent::Type type = EventType)
        : QEvent(type)
        , subType(subType)
        , data(data)
    {
    }

    static bool isGEvent(const QEvent* event) { return event->type() == EventType && dynamic_cast<const GEvent*>(event); }

    // Posts a new event with priority 0; safe from any thread.
    static void post(QObject* receiver, int subType, void* data = nullptr)
    {
        QCoreApplication::postEvent(receiver, new GEvent(subType, data), Qt::NormalEventPriority);
    }

    int subType;
    void* data;
};
