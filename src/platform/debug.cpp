/*
 * Escapes control bytes in text, and does the same to a live stream by swapping in a buffer that
 * collects a line at a time. Characters gather in line_ through overflow, singly or from xsputn,
 * until a newline or a sync has emit escape them and pass them to the original buffer. The stream
 * must outlive the EscapedLines object, whose destructor puts that buffer back.
 */
#include "platform/debug.hpp"

namespace heartfill {

std::string escape_control(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char byte) {
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0xF];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // 0xC2 also leads printable characters, so the next byte decides: 0xC2 0x9B becomes \xC2\x9B,
    // while 0xC2 0xA9 is kept.
    const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F) {
      escape(c);
    } else if (c1) {
      escape(c);
      escape(static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

EscapedLines::EscapedLines(std::ostream& stream)
    : stream_(stream), original_(stream.rdbuf()), buffer_(original_) {
  stream_.rdbuf(&buffer_);
}

EscapedLines::~EscapedLines() {
  // Flushing must come before the swap back, while the stream still reaches the buffer holding the
  // partial line.
  stream_.flush();
  stream_.rdbuf(original_);
}

bool EscapedLines::Buffer::emit(bool line_end) {
  std::string out = escape_control(line_);
  // Added after escaping, or the line end itself would come out as \x0A.
  if (line_end) out += '\n';
  line_.clear();
  const auto size = static_cast<std::streamsize>(out.size());
  return target_->sputn(out.data(), size) == size;
}

EscapedLines::Buffer::int_type EscapedLines::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (traits_type::to_char_type(c) == '\n') return emit(true) ? c : traits_type::eof();
  line_ += traits_type::to_char_type(c);
  return c;
}

std::streamsize EscapedLines::Buffer::xsputn(const char* text, std::streamsize count) {
  for (std::streamsize i = 0; i < count; ++i) {
    if (traits_type::eq_int_type(overflow(traits_type::to_int_type(text[i])), traits_type::eof()))
      return i;
  }
  return count;
}

int EscapedLines::Buffer::sync() {
  // A lead byte of a C1 control waits for the byte after it, so that the pair is escaped whole.
  std::string held;
  if (!line_.empty() && static_cast<unsigned char>(line_.back()) == 0xC2) {
    held = line_.substr(line_.size() - 1);
    line_.pop_back();
  }
  // With nothing to write, emit is skipped and counts as success.
  const bool written = line_.empty() || emit(false);
  line_ = held;
  return written && target_->pubsync() == 0 ? 0 : -1;
}

}  // namespace heartfill
