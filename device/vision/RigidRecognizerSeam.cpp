// Seam: the rigid recognizer for targets of fixed geometry. Until it is built the driver has no
// second road when the patch grid is not recognised.
#include "vision/TargetRecognition.h"

namespace kandrel::vision {

bool RunRigidRecognizer(const ZudiruvTarget&, const std::vector<std::uint8_t>&, const std::string&, bool,
                        std::array<int, 4>, std::string& error)
{
    error = "Rigid target recognition is not available.";
    return false;
}

} // namespace kandrel::vision
