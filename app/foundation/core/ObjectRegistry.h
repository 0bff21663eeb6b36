// Process-wide table from a name to a long-lived object that the main window owns, for the parts
// of the program that hold no pointer to the main window. It owns nothing.
//
// Entries are typed: a caller that asks for the wrong type gets null instead of a pointer cast to
// something it is not. A QObject is found under its own class and every base class it derives
// from (qobject_cast); any other object only under the exact type it was registered with.
#pragma once

#include <QMap>
#include <QObject>
#include <QMutex>
#include <QString>

#include <type_traits>
#include <typeindex>
#include <typeinfo>

class ObjectRegistry {
public:
    template <typename T>
    void registerObject(const QString& name, T* object)
    {
        Entry entry{object, std::type_index(typeid(T)), nullptr};
        if constexpr (std::is_base_of_v<QObject, T>)
            entry.qobject = object;
        store(name, entry);
    }

    // The object registered under the name as a T; null when there is none or it is of another
    // type. A lookup never adds an entry.
    template <typename T>
    T* lookup(const QString& name) const
    {
        const Entry entry = find(name);
        if constexpr (std::is_base_of_v<QObject, T>)
            return qobject_cast<T*>(entry.qobject);
        else
            return entry.type == std::type_index(typeid(T)) ? static_cast<T*>(entry.object) : nullptr;
    }

    bool contains(const QString& name) const;

private:
    struct Entry {
        void* object = nullptr;
        std::type_index type = std::type_index(typeid(void));
        QObject* qobject = nullptr;
    };
    void store(const QString& name, const Entry& entry);
    Entry find(const QString& name) const;

    mutable QMutex lock_;
    QMap<QString, Entry> objects_;
};

// The one registry, created on first use.
ObjectRegistry& objectRegistry();

// Shorthand for the usual lookup in the one registry.
template <typename T>
T* registeredObject(const QString& name)
{
    return objectRegistry().lookup<T>(name);
}
