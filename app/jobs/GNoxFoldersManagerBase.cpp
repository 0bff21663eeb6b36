#include "jobs/GNoxFoldersManagerBase.h"

#include "foundation/ObjectRegistry.h"

GNoxFoldersManagerBase* GNoxFoldersManagerBase::lookup(const QString& registryName)
{
    if (registryName.isEmpty())
        return nullptr;
    return registeredObject<GNoxFoldersManagerBase>(registryName);
}
