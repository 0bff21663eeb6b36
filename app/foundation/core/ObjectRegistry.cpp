/*
 * Keeps the entries in a map behind a mutex: storing a name again replaces its entry, and finding
 * an unknown name gives an entry with null pointers.
 */
#include "foundation/ObjectRegistry.h"

void ObjectRegistry::store(const QString& name, const Entry& entry)
{
    QMutexLocker locker(&lock_);
    objects_[name] = entry;
}

ObjectRegistry::Entry ObjectRegistry::find(const QString& name) const
{
    QMutexLocker locker(&lock_);
    return objects_.value(name);
}

bool ObjectRegistry::contains(const QString& name) const
{
    QMutexLocker locker(&lock_);
    return objects_.contains(name);
}

ObjectRegistry& objectRegistry()
{
    static ObjectRegistry registry;
    return registry;
}
