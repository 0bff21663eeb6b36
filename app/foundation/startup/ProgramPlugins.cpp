/*
 * Locates plugin files by asking the dynamic linker which file holds a report library function.
 */
#include "foundation/ProgramPlugins.h"

#include "kandrelvlt/kandrelvlt.h"

#include <QFileInfo>

#include <dlfcn.h>

QString programPluginPath(const QString& fileName)
{
    Dl_info info{};
    // Without an answer, the bare name is returned.
    if (::dladdr(reinterpret_cast<const void*>(&Zudiruv_VLT_SetAppVersion), &info) == 0 || !info.dli_fname)
        return fileName;
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + '/' + fileName;
}
