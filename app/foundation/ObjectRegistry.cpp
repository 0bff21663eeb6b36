/*
 * Guards the name table with one mutex; registering a name again replaces its pointer. The lock
 * covers the table, not the objects it points to.
 */
#include "foundation/ObjectRegistry.h"

void ObjectRegistry::registerObject(const QString& name, void* object)
{
    QMutexLocker locker(&lock_);
    objects_[name] = object;
}

void* ObjectRegistry::lookup(const QString& name) const
{
    QMutexLocker locker(&lock_);
    return objects_.value(name, nullptr);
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
