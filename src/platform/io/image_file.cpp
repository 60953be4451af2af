#include "platform/io/image_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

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
  if (!stbi_write_png_to_func(sink, &out, width, height, 4, rgbaTopDown.data(), width * 4)) {
    if (error) *error = "cannot encode PNG";
    return false;
  }
  return WriteFileAtomic(path, out, error);
}

}  // namespace sb::platform
