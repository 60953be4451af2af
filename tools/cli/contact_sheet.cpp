/*
 * Builds one RGBA page in memory and writes it out as a PNG. The page size follows from the number
 * of pictures and the tile size; the page is filled with the ground colour, then the pictures are
 * read one after another and averaged into their tiles, row by row from the left. The page is
 * written only after the last picture is in place, so an unreadable picture ends the run with 2
 * and no sheet.
 */
#include "cli/contact_sheet.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/io/image_file.h"

namespace sb::tools {
namespace {

constexpr int kGap = 8;
constexpr uint8_t kGround[4] = {24, 26, 32, 255};

}  // namespace

int MakeContactSheet(const CliArgs& args) {
  if (args.inputs.empty()) {
    std::fprintf(stderr, "sandblobs-cli: sheet needs pictures\n");
    return 2;
  }
  const int tileW = args.screenWidth, tileH = args.screenHeight;
  // Capped at the number of pictures so that a short sheet has no empty columns: 3 pictures with 8
  // columns asked for give a page 3 tiles wide.
  const int columns = std::min<int>(args.columns, static_cast<int>(args.inputs.size()));
  const int rows = (static_cast<int>(args.inputs.size()) + columns - 1) / columns;
  // One gap before the first tile and one after each: 10 pictures in 8 columns of 100x200 tiles
  // make 2 rows, so 8 + 8 * 108 = 872 by 8 + 2 * 208 = 424 pixels.
  const int width = kGap + columns * (tileW + kGap), height = kGap + rows * (tileH + kGap);
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < sheet.size(); ++i) sheet[i] = kGround[i % 4];

  for (size_t n = 0; n < args.inputs.size(); ++n) {
    std::string error;
    const auto image = platform::ReadPng(args.inputs[n], &error);
    if (!image) {
      std::fprintf(stderr, "sandblobs-cli: %s\n", error.c_str());
      return 2;
    }
    const int x0 = kGap + static_cast<int>(n % columns) * (tileW + kGap);
    const int y0 = kGap + static_cast<int>(n / columns) * (tileH + kGap);
    // Each tile pixel is the mean of the picture's pixels it covers (the
    // picture's rows run bottom up).
    for (int ty = 0; ty < tileH; ++ty) {
      // At least one source row is taken even where the picture is smaller than the tile,
      // otherwise count would stay 0 and the division below would fail. With 100 rows in a 200-row
      // tile, ty = 0 spans 0 to 0, widened to 0 to 1.
      const int sy0 = ty * image->height / tileH, sy1 = std::max(sy0 + 1, (ty + 1) * image->height / tileH);
      for (int tx = 0; tx < tileW; ++tx) {
        const int sx0 = tx * image->width / tileW, sx1 = std::max(sx0 + 1, (tx + 1) * image->width / tileW);
        unsigned sum[3] = {0, 0, 0}, count = 0;
        for (int sy = sy0; sy < sy1; ++sy) {
          const uint8_t* row = image->rgba.data() + static_cast<size_t>(image->height - 1 - sy) * image->width * 4;
          for (int sx = sx0; sx < sx1; ++sx) {
            for (int c = 0; c < 3; ++c) sum[c] += row[sx * 4 + c];
            ++count;
          }
        }
        uint8_t* out = sheet.data() + (static_cast<size_t>(y0 + ty) * width + x0 + tx) * 4;
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / count);
        out[3] = 255;
      }
    }
  }
  std::string error;
  if (!platform::WritePng(args.screenshotFile, width, height, sheet, &error)) {
    std::fprintf(stderr, "sandblobs-cli: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace sb::tools
