#pragma once
// Pictures as PNG files: writing screenshots and field dumps, reading
// pictures for sprites and icons.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sb::platform {

/// Writes width x height RGBA pixels, top row first. False with a message on
/// failure.
bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgbaTopDown,
              std::string* error);

/// RGBA pixels with row 0 at the bottom (as Texture2D takes them).
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

/// Reads a PNG file into RGBA (grey and palette pictures are expanded).
/// nullopt with a message naming the file when it cannot be read or decoded.
std::optional<Image> ReadPng(const std::filesystem::path& path, std::string* error);

}  // namespace sb::platform
