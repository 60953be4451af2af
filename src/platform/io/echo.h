#pragma once
// Echo: outside text (an argument, a script's field, a file name) made fit to
// quote in a one-line message: control characters and other bytes below
// 0x20 or 0x7f are written as \xNN, a backslash as \\, and the text is cut to
// `maxChars` characters with "..." after it.

#include <cstddef>
#include <string>
#include <string_view>

namespace sb::platform {

std::string Echo(std::string_view text, size_t maxChars = 120);

}  // namespace sb::platform
