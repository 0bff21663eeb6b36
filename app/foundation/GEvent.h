// The program's posted event for deferred work: type 1000 with a sub-type numbered by the
// receiver (0 is the main window's forwarded mouse event) and a pointer it does not own.
#pragma once

#include <QEvent>

class GEvent : public QEvent {
public:
    explicit GEvent(int subType, void* data = nullptr, QEvent::Type type = QEvent::User)
        : QEvent(type)
        , subType(subType)
        , data(data)
    {
    }

    int subType;
    void* data;
};
