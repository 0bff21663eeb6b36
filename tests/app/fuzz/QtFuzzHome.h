// The Qt side of the fuzz programs of the program's readers: the input goes into the private folder
// of the fuzz helpers, which is also the HOME of the process, so that logs and settings the readers
// write stay there; a widget application on the offscreen platform serves the fonts and pictures of
// the report templates.
#pragma once

#include "../../support/FuzzInput.h"

#include <QApplication>
#include <QString>

namespace tessora::fuzz {

inline void startQt()
{
    static QApplication* app = [] {
        qputenv("HOME", QByteArray::fromStdString(folder()));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Readers' warnings on hostile input would drown the fuzzer's own output.
        qputenv("QT_LOGGING_RULES", "*=false");
        static int argc = 1;
        static char name[] = "tessora-fuzz";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

inline QString inputPath(const char* name, const std::uint8_t* data, std::size_t size)
{
    return QString::fromStdString(writeInput(name, data, size));
}

inline QString folderPath()
{
    return QString::fromStdString(folder());
}

} // namespace tessora::fuzz
