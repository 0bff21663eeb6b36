#include "jobs/GNoxFoldersManagerBase.h"

#include "foundation/ObjectRegistry.h"

GNoxFoldersManagerBase* GNoxFoldersManagerBase::lookup(const QString& registryName)
{
    if (registryName.isEmpty())
        return nullptr;
    // Only folders managers are registered under these names.
    return static_cast<GNoxFoldersManagerBase*>(objectRegistry().lookup(registryName));
}
