// Untrusted text made safe to print on one line of a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora_release {

// `text` with every character that could move the cursor, change the terminal's state or
// reorder what is shown written as an escape: backslash as "\\", C0 controls and DEL as
// "\xHH", C1 controls, line and paragraph separators, bidirectional marks and overrides and
// the byte order mark as "\u{XXXX}", bytes that are not UTF-8 as "\xHH". At most `limit`
// bytes of it are kept, whole characters only, followed by "..." when it was cut.
std::string printable(std::string_view text, std::size_t limit = 200);

}  // namespace velmora_release
