/*
 * Stores one factory per tool kind in a function-local table, created on first use; a kind never
 * registered yields an empty function.
 */
#include "tools/ToolRegistry.h"

#include <array>

namespace {

std::array<ToolFactory, ToolKindCount>& factories()
{
    static std::array<ToolFactory, ToolKindCount> registered;
    return registered;
}

} // namespace

void setToolFactory(ToolKind kind, ToolFactory factory)
{
    factories()[static_cast<std::size_t>(kind)] = std::move(factory);
}

ToolFactory toolFactory(ToolKind kind)
{
    return factories()[static_cast<std::size_t>(kind)];
}
