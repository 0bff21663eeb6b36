#include "foundation/InitDataThread.h"

#include "foundation/ColourTransforms.h"

#include <QMainWindow>

InitDataThread::InitDataThread(QMainWindow* mainWindow)
    : mainWindow_(mainWindow)
{
}

void InitDataThread::run()
{
    ColourTransforms::createColorTransforms();
    // Seam: the instrument connection object (createInstrumentConnection) and the connections of the
    // main window's workflow and tools buttons to its slots come with the main window class.
    (void)mainWindow_;
}
