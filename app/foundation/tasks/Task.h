// One line of the load window's task list: its text and whether it is the task now running.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

class Task : public QObject {
    Q_OBJECT
public:
    Task() = default;
    Task(const Task& other)
        : QObject()
        , status(other.status)
        , description(other.description)
    {
    }
    Task& operator=(const Task& other)
    {
        status = other.status;
        description = other.description;
        return *this;
    }

    int status = 0; // 1: in execution, 0: no longer running
    QString description;
};

Q_DECLARE_METATYPE(Task)
