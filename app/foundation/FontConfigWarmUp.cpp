#include "foundation/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

// The library loads its configuration once per process, safely from any thread; Qt's own call
// then finds it loaded.
FontConfigWarmUp::FontConfigWarmUp()
    : reading_([] { FcInit(); })
{
}

FontConfigWarmUp::~FontConfigWarmUp() = default;
