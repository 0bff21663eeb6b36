// Work a window does not need to be seen, done once it has been painted on the screen: the user
// sees the window first. Nothing is done when the window goes before it is painted.
#pragma once

#include <functional>

class QWidget;

// `window` is a top-level widget not shown yet; `work` runs once, on its thread, after the first
// paint that follows its first exposure.
void runAfterFirstPaint(QWidget* window, std::function<void()> work);
