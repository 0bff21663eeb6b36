// The two forms of an export: the plain form works on the global instance, the _d twin on the
// device handle it is given. Writing a pair is one line each:
//
//   int Zudiruv_X(int a)                  { return kandrel::OnGlobal(DoX, a); }
//   int Zudiruv_X_d(int a, ZudiruvDevice d) { return kandrel::OnDevice(d, DoX, a); }
//
// where DoX is any callable taking (CZudiruvOperations&, a) - a free function, a lambda or a
// member function pointer.
#pragma once

#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "kandrel/export.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace kandrel {

template <typename Work, typename... Args>
using WorkResult = std::invoke_result_t<Work, CZudiruvOperations&, Args...>;

// Runs `work` on the device; a null handle does nothing and gives `nullResult`.
template <typename Work, typename... Args>
WorkResult<Work, Args...> OnDeviceOr(WorkResult<Work, Args...> nullResult, ZudiruvDevice handle, Work&& work,
                                     Args&&... args)
{
    if (!handle)
        return nullResult;
    return std::invoke(std::forward<Work>(work), *static_cast<CZudiruvOperations*>(handle),
                       std::forward<Args>(args)...);
}

// Runs `work` on the device; a null handle does nothing and gives 0, 0.0, null or nothing.
template <typename Work, typename... Args>
WorkResult<Work, Args...> OnDevice(ZudiruvDevice handle, Work&& work, Args&&... args)
{
    using Result = WorkResult<Work, Args...>;
    if constexpr (std::is_void_v<Result>) {
        if (handle)
            std::invoke(std::forward<Work>(work), *static_cast<CZudiruvOperations*>(handle),
                        std::forward<Args>(args)...);
    } else {
        return OnDeviceOr(Result{}, handle, std::forward<Work>(work), std::forward<Args>(args)...);
    }
}

// The plain form; without a global instance it gives the twin's null result.
template <typename Work, typename... Args>
WorkResult<Work, Args...> OnGlobal(Work&& work, Args&&... args)
{
    return OnDevice(GlobalDeviceInstance, std::forward<Work>(work), std::forward<Args>(args)...);
}

// The plain forms that initialise the library on demand first.
template <typename Work, typename... Args>
WorkResult<Work, Args...> OnGlobalInitialised(Work&& work, Args&&... args)
{
    InitialiseOnDemand();
    return OnGlobal(std::forward<Work>(work), std::forward<Args>(args)...);
}

} // namespace kandrel
