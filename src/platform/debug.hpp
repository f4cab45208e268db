// What the hosts do to every log line before it leaves them.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace heartfill {

// The text with every control byte written as \xNN: the C0 controls and DEL, and the C1
// controls as UTF-8 writes them (0xC2 0x80 to 0xC2 0x9F), so that a log line stays one line and
// carries no terminal controls from outside input. Other bytes are kept.
std::string escape_control(std::string_view text);

// While it lives, everything written to `stream` leaves it through escape_control, line by
// line, its line ends kept: the program puts it on standard error, so that no message (one
// that quotes a script line or a file name, say) carries terminal controls from outside input.
// A partial line goes out when the stream is flushed.
class EscapedLines {
 public:
  explicit EscapedLines(std::ostream& stream);
  ~EscapedLines();
  EscapedLines(const EscapedLines&) = delete;
  EscapedLines& operator=(const EscapedLines&) = delete;

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::streambuf* target) : target_(target) {}
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    bool emit(bool line_end);
    std::streambuf* target_;
    std::string line_;
  };
  std::ostream& stream_;
  std::streambuf* original_;
  Buffer buffer_;
};

}  // namespace heartfill
