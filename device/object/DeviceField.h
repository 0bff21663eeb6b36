// A field of the device object named by its record and its name, for the tables that reach fields
// by a compile-time path (the settings exports, the target text's keys): a pointer to member cannot
// name a field inside a record.
#pragma once

#include "object/ZudiruvOperations.h"

#include <type_traits>

template <auto Record, auto Field>
struct DeviceField {
    static auto& Of(CZudiruvOperations& device) { return (device.*Record).*Field; }
    using Type = std::remove_reference_t<decltype(Of(std::declval<CZudiruvOperations&>()))>;
};

// The path of `field` in `record`, e.g. KANDREL_DEVICE_FIELD(measuring, s_nIntTime).
#define KANDREL_DEVICE_FIELD(record, field)                                                        \
    DeviceField<&CZudiruvOperations::record, &decltype(CZudiruvOperations::record)::field>
