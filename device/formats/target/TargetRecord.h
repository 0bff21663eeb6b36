// Allocation of the patch rows of a target record and the operations on them.
#pragma once

#include "kandrel/records.h"

#include <cstdint>

class CInstrumentProtocol;

namespace kandrel {

// Targets with more patches than this (rows x columns x pages) are refused; tests lower it.
std::int64_t& MaxTargetPatches();

// Allocates or re-sizes the rows of `target` for its current geometry. Failures are reported
// through `reporter` when one is given. Returns 1 when every buffer is in place, else 0.
int InitTargetRows(ZudiruvTarget& target, CInstrumentProtocol* reporter);

// Releases the rows, the row table and the patch positions; always 1.
int FreeTarget(ZudiruvTarget* target);

// With flag 1, reverses the row order of every page; always 1.
int TargetMirror(ZudiruvTarget* target, int flag);

// Gives an allocated target a patch-position array of Patches_X x Patches_Y elements on its own
// heap (kept when it has that size already); false without a live heap or memory.
bool EnsureRecognisedPositions(ZudiruvTarget& target);

// Releases the patch positions of a target whose heap is live, leaving the slot empty.
void ReleasePatchPositions(ZudiruvTarget& target);

// The patch of row index `rowIndex` (page rows included) and column `column`, or null when the
// allocation of the record does not hold it.
ZudiruvData* TargetPatch(const ZudiruvTarget& target, std::int64_t rowIndex, std::int64_t column);

// Makes `patch` equal to `values` without committing pages that stay zero. Fresh rows are zero
// pages that the system commits on first touch, and a patch read from a file fills a few fields
// of its record: the pages that stay zero then cost no memory. `patch` lies in a row of a target
// record (private memory of the process, never a file mapping).
void StorePatch(ZudiruvData& patch, const ZudiruvData& values);

} // namespace kandrel
