// What the hosts do to every log line before it leaves them.
#pragma once

#include <string>
#include <string_view>

namespace heartfill {

// The text with every control byte written as \xNN: the C0 controls and DEL, and the C1
// controls as UTF-8 writes them (0xC2 0x80 to 0xC2 0x9F), so that a log line stays one line and
// carries no terminal controls from outside input. Other bytes are kept.
std::string escape_control(std::string_view text);

}  // namespace heartfill
