#pragma once
// FloatText: the shortest decimal text that reads back to a float, exactly as
// std::to_chars(first, last, value) writes it: the fewest significant digits
// that round-trip (a whole number in fixed notation with its exact digits),
// in fixed or scientific notation, whichever is shorter, fixed on a tie;
// scientific as printf's %e writes it ("1e+30", "1.5e-07"). Written with
// snprintf and strtof, because the web toolchain's C++ library has no
// floating-point to_chars; the tests hold it to std::to_chars where there is
// one. Finite values only.

#include <string>

namespace sb::level {

std::string FloatText(float v);

}  // namespace sb::level
