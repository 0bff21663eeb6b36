/*
 * Defines the one shared reference colour, which starts out unset.
 */
#include "spot/SpotReference.h"

namespace SpotReference {

Lab spotReferenceLab = None;

} // namespace SpotReference
