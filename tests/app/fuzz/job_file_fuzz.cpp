// Fuzz target of the job files: any bytes, read through Job::load as the jobs managers read a
// version-4 XML job and a version-3 text job; a job that loads is checked, described, written and
// read back.
#include "QtFuzzHome.h"

#include "jobs/Job.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessora::fuzz;
    startQt();
    for (const char* name : {"job.xml", "job.txt"}) {
        Job job(folderPath());
        if (!job.load(inputPath(name, data, size)))
            continue;
        QString error;
        job.validate(error);
        job.infoText();
        const QString saved = folderPath() + QStringLiteral("/saved.xml");
        if (job.save(saved)) {
            Job reread(folderPath());
            reread.load(saved);
            Job::equalSettings(&job, &reread, true);
        }
    }
    return 0;
}
