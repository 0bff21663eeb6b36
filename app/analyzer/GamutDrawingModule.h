// The gamut view's drawing is a plugin beside the report library, loaded when the first gamut view
// is made: Qt's OpenGL modules, which only the drawing needs, stay out of the program's start.
#pragma once

#include <QString>

class GamutDrawingFactory;

namespace GamutDrawingModule {

// The drawing's factory, loaded on the first call and kept; null when the plugin could not be loaded
// (the loader's reason is logged).
GamutDrawingFactory* factory();

} // namespace GamutDrawingModule
