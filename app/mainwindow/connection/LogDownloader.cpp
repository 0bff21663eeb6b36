#include "mainwindow/LogDownloader.h"

LogDownloader& LogDownloader::instance()
{
    static LogDownloader downloader;
    return downloader;
}

void LogDownloader::run()
{
    // No instrument of this system hands its log files over yet: every download reports none.
    result = NoLogFiles;
    emit progress_change(100);
}
