#include "util/AffineTransform.h"

#include <Eigen/Dense>

namespace kandrel {

int SolveAffineTransform(double result[9], const double source[9], const double target[9])
{
    const Eigen::Vector2d p0(source[0], source[1]);
    const Eigen::Vector2d q0(target[0], target[1]);
    Eigen::Matrix2d a;
    a << source[3] - p0.x(), source[6] - p0.x(),
         source[4] - p0.y(), source[7] - p0.y();
    if (a.determinant() == 0.0)
        return 0;
    Eigen::Matrix2d b;
    b << target[3] - q0.x(), target[6] - q0.x(),
         target[4] - q0.y(), target[7] - q0.y();
    // Translate P0 to the origin, map the source edges onto the target edges, translate to Q0.
    Eigen::Matrix3d map = Eigen::Matrix3d::Identity();
    map.topLeftCorner<2, 2>() = b * a.inverse();
    map.topRightCorner<2, 1>() = q0 - map.topLeftCorner<2, 2>() * p0;
    Eigen::Map<Eigen::Matrix3d> out(result); // Eigen stores column by column
    out = map;
    return 1;
}

} // namespace kandrel
