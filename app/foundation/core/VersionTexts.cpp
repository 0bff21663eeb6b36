/*
 * Builds the version texts from three sources: the constants below, the platform and architecture
 * fixed at build time, and the strings the two libraries report. Library texts pass through one
 * helper that strips the label and accepts null.
 */
#include "foundation/VersionTexts.h"

#include "kandrel/library.h"
#include "kandrelvlt/kandrelvlt.h"

#include <QSysInfo>

#include <cstring>

namespace {

const QString ProgramVersion = QStringLiteral("4.7.19");
constexpr int ProgramBuild = 5275;
const QString Maker = QStringLiteral("Quenvari");

} // namespace

// The Windows build of the program says "WIN".
QString platformWord()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("WIN");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("MAC");
#else
    return QStringLiteral("LINUX");
#endif
}

QString architectureWord()
{
    // This is the architecture the program was built for, not the machine's; words other than
    // x86_64 pass unchanged.
    return QSysInfo::buildCpuArchitecture() == QStringLiteral("x86_64") ? QStringLiteral("x64")
                                                                        : QSysInfo::buildCpuArchitecture();
}

namespace {

// Everything after the last ':', trimmed; the whole text trimmed when it holds none.
QString afterLastColon(const char* text)
{
    const QString whole = QString::fromLatin1(text ? text : "");
    // Without a colon lastIndexOf gives -1, so the cut starts at 0 and keeps everything; "Version:
    // 5.45" becomes "5.45".
    return whole.mid(whole.lastIndexOf(':') + 1).trimmed();
}

} // namespace

QString programVersion()
{
    return ProgramVersion;
}

QString programFullVersion()
{
    return ProgramVersion + QLatin1Char('.') + QString::number(ProgramBuild);
}

QString applicationVersionString()
{
    return platformWord() + architectureWord() + ' ' + Maker + ' ' + ProgramVersion;
}

QString deviceLibraryVersionString()
{
    return afterLastColon(Zudiruv_Get_s_pDllVersion());
}

QString reportLibraryVersionString()
{
    return afterLastColon(Zudiruv_Get_s_pDll_VLT_Version());
}

QByteArray programVersionForDeviceLibrary()
{
    return QStringLiteral("%1 %2 %3").arg(QStringLiteral("Quenvari Tessora"), platformWord(), ProgramVersion).toLatin1();
}

QString deviceModelText()
{
    const auto* model = static_cast<const char*>(Zudiruv_Get_s_pModel());
    // The length is bounded, so at most 300 bytes are read even where no terminator comes earlier.
    return model ? QString::fromLatin1(model, static_cast<qsizetype>(strnlen(model, 300))) : QString();
}
