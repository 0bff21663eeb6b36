/*
 * Runs the callable it was given once per run(), on the new thread.
 */
#include "foundation/InitDataThread.h"

InitDataThread::InitDataThread(std::function<void()> prepareMainWindow)
    : prepareMainWindow_(std::move(prepareMainWindow))
{
}

void InitDataThread::run()
{
    if (prepareMainWindow_)
        prepareMainWindow_();
}
