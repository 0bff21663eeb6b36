// The class name of a wizard page in the form "class GStepJobList", for tests that check which pages
// a wizard holds and in which order.
#pragma once

#include <QString>
#include <QWidget>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

inline QString stepClassName(const QWidget* page)
{
    if (!page)
        return {};
    const char* mangled = typeid(*page).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QStringLiteral("class ") + QString::fromLatin1(status == 0 && plain ? plain.get() : mangled);
}
