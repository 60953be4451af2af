#pragma once
// Writing pictures (screenshots, field dumps) as PNG files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sb::platform {

/// Writes width x height RGBA pixels, top row first. False with a message on
/// failure.
bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgbaTopDown,
              std::string* error);

}  // namespace sb::platform
