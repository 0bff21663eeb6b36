// The report run as the program calls it: application version, then one run per report.
#include "api/ErrorReporting.h"
#include "job/Job.h"
#include "kandrelvlt/kandrelvlt.h"
#include "report/ReportGenerator.h"
#include "util/CLocaleScope.h"

#include <string>

namespace kandrelvlt {
namespace {

std::string& applicationVersion()
{
    static std::string text;
    return text;
}

bool runReport(const char* jobFile, const char* measurementPath, const char* folder)
{
    const VltErrorHandler handler = currentErrorHandler();
    Job job;
    ensureDeviceLibrary();
    job.setErrorHandler(handler);
    if (!job.load(jobFile ? jobFile : ""))
        return false;
    ReportGenerator generator(&job, measurementPath ? measurementPath : "", folder ? folder : "");
    generator.setErrorHandler(handler);
    generator.setNoteHandler(currentNoteHandler());
    generator.setAppVersion(applicationVersion());
    return generator.generate();
}

} // namespace
} // namespace kandrelvlt

extern "C" {

KANDRELVLT_API void Zudiruv_VLT_SetAppVersion(const char* text)
{
    const kandrel::CLocaleScope cLocale;
    try {
        kandrelvlt::applicationVersion() = text ? text : "";
    } catch (...) {
        // Out of memory: the earlier text stays.
    }
}

KANDRELVLT_API unsigned char Zudiruv_Generate_Xml_VltReport(const char* jobFile, const char* measurementPath,
                                                            const char* folder)
{
    // Every number the run reads or writes (reference and measurement files, tolerance set, job,
    // report) is in the C locale, whatever the caller's locale is; the caller's comes back on return.
    const kandrel::CLocaleScope cLocale;
    try {
        return kandrelvlt::runReport(jobFile, measurementPath, folder) ? 1 : 0;
    } catch (...) {
        // Whatever stopped the run, the caller shows the handler's last text: it must say so.
        kandrelvlt::reportError(kandrelvlt::currentErrorHandler(), "The report could not be generated.");
        return 0;
    }
}

}
