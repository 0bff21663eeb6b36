// Process-wide table from a name to a long-lived object that the main window owns, for the parts
// of the program that hold no pointer to the main window. It owns nothing.
#pragma once

#include <QMap>
#include <QMutex>
#include <QString>

class ObjectRegistry {
public:
    void registerObject(const QString& name, void* object);
    // The object registered under the name; null when there is none. A lookup never adds an entry.
    void* lookup(const QString& name) const;
    bool contains(const QString& name) const;

private:
    mutable QMutex lock_;
    QMap<QString, void*> objects_;
};

// The one registry, created on first use.
ObjectRegistry& objectRegistry();
