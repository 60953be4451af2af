#pragma once

#include <string>
#include <string_view>

namespace sb {

/// `text` made safe to show as one line of a message: control characters
/// (a newline, a tab, an escape that would drive a terminal) are written as
/// their C escapes (`\n`, `\t`, `\x1b`), so that a name or key read from a
/// file or a link cannot break a message into lines or colour a terminal.
std::string OneLine(std::string_view text);

}  // namespace sb
