#pragma once
// `sandblobs-cli sheet --out SHEET.png [--columns N] [--tile WxH] PICTURE.png
// ...`: puts pictures side by side on one page, each shrunk (by averaging)
// to the tile size, in rows of N, on a dark ground with a gap between
// tiles; the contact sheet of tools/render-levels.

#include "cli/args.h"

namespace sb::tools {

/// Returns 0 once the sheet is written, 2 for bad input (a picture that
/// cannot be read, no pictures) and 1 when the sheet cannot be written.
int MakeContactSheet(const CliArgs& args);

}  // namespace sb::tools
