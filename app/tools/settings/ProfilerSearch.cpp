#include "tools/ProfilerSearch.h"

#include "foundation/Constants.h"
#include "foundation/FileSearch.h"
#include "foundation/Settings.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <vector>

namespace {

struct Profiler {
    int setting;
    QString program;
    QString stored;
    QString found;
};

std::vector<Profiler> profilersToLookFor()
{
    std::vector<Profiler> profilers;
    for (const auto& [setting, program] : {std::pair{Settings::RgbProfilerProgram, Constants::RgbProfilerFile},
             std::pair{Settings::CmykProfilerProgram, Constants::CmykProfilerFile}}) {
        // A path blanked by an earlier version shows the default again.
        if (Settings::value(setting).toString().isEmpty())
            Settings::remove(setting);
        profilers.push_back({setting, program, Settings::value(setting).toString(), {}});
    }
    return profilers;
}

} // namespace

ProfilerSearch::ProfilerSearch(QObject* parent) : QObject(parent) {}

ProfilerSearch::~ProfilerSearch()
{
    if (worker) {
        // The search touches nothing of the page; it ends before its next folder.
        stop->store(true);
        worker->wait();
    }
}

void ProfilerSearch::start()
{
    if (worker)
        return;
    auto profilers = std::make_shared<std::vector<Profiler>>(profilersToLookFor());
    const QString root = Settings::value(Settings::ProgramsRoot).toString();
    const QString folder = root.isEmpty() ? QString() : QDir(root).filePath(Constants::ProfilerMakerFolder);
    stop = std::make_shared<std::atomic_bool>(false);
    worker.reset(QThread::create([profilers, folder, stop = stop] {
        for (Profiler& profiler : *profilers) {
            // Not found, the path stays: the program may be on a drive not mounted now, and
            // starting it says when it is missing.
            if (!QFile::exists(profiler.stored))
                profiler.found = Utils::FindFileRecursive(profiler.program, folder, {.stop = stop.get()});
        }
    }));
    connect(worker.get(), &QThread::finished, this, [this, profilers] {
        worker->wait();
        worker.release()->deleteLater();
        for (const Profiler& profiler : *profilers) {
            // A path the user chose and saved while the search ran stays.
            if (profiler.found.isEmpty() || Settings::value(profiler.setting).toString() != profiler.stored)
                continue;
            Settings::setValue(profiler.setting, QDir::toNativeSeparators(profiler.found));
            emit stored(profiler.setting, profiler.stored);
        }
        emit finished();
    });
    worker->start();
}
