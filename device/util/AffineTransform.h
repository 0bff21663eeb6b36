// The plane affine map given by three point pairs: x' = a*x + b*y + c, y' = d*x + e*y + f.
#pragma once

namespace kandrel {

// `source` and `target` hold three points of three doubles each (x, y and an unused third value).
// On success `result` holds the homogeneous 3x3 matrix column by column, (a, d, 0, b, e, 0, c, f, 1),
// and the result is 1; when the source points lie on one line it is 0 and `result` is untouched.
int SolveAffineTransform(double result[9], const double source[9], const double target[9]);

} // namespace kandrel
