// Numbers in files, instrument commands and reports are written and read with the C locale's
// decimal point, whatever locale the calling program runs in (a Qt program, or any client in a
// German desktop session, has switched to a decimal comma). A scope switches the calling thread
// to the C locale and gives the thread its earlier locale back on every way out; the process-wide
// locale of the caller is never touched.
//
// Header-only: the report library and the evaluation core use this same scope (target
// KandrelCLocaleScope) without linking anything of the device library's layers.
#pragma once

#include <locale.h>

namespace kandrel {

class CLocaleScope {
public:
    CLocaleScope()
        : previous_(C() ? uselocale(C()) : static_cast<locale_t>(nullptr))
    {
    }
    ~CLocaleScope()
    {
        if (previous_)
            uselocale(previous_);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    // Made once; never freed, as threads may still use it while the process ends.
    static locale_t C()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }

    // The thread's locale before the scope (LC_GLOBAL_LOCALE when it followed the process); null
    // when no C locale could be made and nothing was switched.
    locale_t previous_;
};

} // namespace kandrel
