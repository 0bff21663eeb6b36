/*
 * Builds the colour transforms on the started thread, then runs the caller's preparation if one
 * was given.
 */
#include "foundation/InitDataThread.h"

#include "foundation/ColourTransforms.h"

InitDataThread::InitDataThread(std::function<void()> prepareMainWindow)
    : prepareMainWindow_(std::move(prepareMainWindow))
{
}

void InitDataThread::run()
{
    ColourTransforms::createColorTransforms();
    if (prepareMainWindow_)
        prepareMainWindow_();
}
