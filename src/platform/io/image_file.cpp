/*
 * Encodes RGBA pixels to PNG in memory before WriteFileAtomic stores them, and decodes the bytes
 * from ReadFile into an Image. The encoder and decoder see only memory buffers; disk access stays
 * with the helpers of files.h. Row order differs by direction: the writer takes the top row first,
 * the reader returns the bottom row first.
 */
#include "platform/io/image_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <algorithm>

#include "platform/io/files.h"

namespace sb::platform {

bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgbaTopDown,
              std::string* error) {
  Bytes out;
  auto sink = [](void* ctx, void* data, int size) {
    auto* b = static_cast<Bytes*>(ctx);
    auto* p = static_cast<uint8_t*>(data);
    b->insert(b->end(), p, p + size);
  };
  // The vector must hold at least width * height * 4 bytes: stb gets a bare pointer and the row
  // stride.
  if (!stbi_write_png_to_func(sink, &out, width, height, 4, rgbaTopDown.data(), width * 4)) {
    if (error) *error = "cannot encode PNG";
    return false;
  }
  return WriteFileAtomic(path, out, error);
}

std::optional<Image> ReadPng(const std::filesystem::path& path, std::string* error) {
  auto bytes = ReadFile(path, error);
  if (!bytes) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  stbi_uc* data = bytes->size() <= static_cast<size_t>(INT32_MAX)
                      ? stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &channels, 4)
                      : nullptr;
  if (data == nullptr) {
    if (error)
      *error = path.string() + ": not a readable PNG (" + (stbi_failure_reason() ? stbi_failure_reason() : "") + ")";
    return std::nullopt;
  }
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.resize(static_cast<size_t>(w) * h * 4);
  size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y) {
    // Decoded rows start at the top, so with h = 3 row 0 of the image comes from decoded row 2.
    std::copy_n(data + row * (h - 1 - y), row, img.rgba.begin() + static_cast<long>(row * y));
  }
  stbi_image_free(data);
  return img;
}

}  // namespace sb::platform
