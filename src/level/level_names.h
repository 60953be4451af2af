#pragma once
// The names of the building block's enumerations as level files spell them,
// indexed by the enumeration's value.

#include <string_view>

namespace sb::level {

inline constexpr std::string_view kCategoryNames[] = {"Sand", "Rock", "Zone", "Hint", "Blob", "Rigid", "Obstacle"};
inline constexpr std::string_view kGeometryNames[] = {"Box", "Circle", "Line", "Polygon", "Composite"};
inline constexpr std::string_view kOperationNames[] = {"Plus", "Minus"};

}  // namespace sb::level
