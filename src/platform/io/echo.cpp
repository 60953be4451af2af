/*
 * Copies text byte by byte into printable form, counting source bytes and not output, so a newline
 * written as \x0a uses up one of maxChars, not four.
 */
#include "platform/io/echo.h"

#include <cstdio>

namespace sb::platform {

std::string Echo(std::string_view text, size_t maxChars) {
  std::string out;
  size_t shown = 0;
  for (char ch : text) {
    if (shown >= maxChars) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += ch;
    }
    ++shown;
  }
  return out;
}

}  // namespace sb::platform
