// Fuzzes the script parser: any text parses or is refused with a line of its own, and what
// parses keeps the format's promises. Each input is parsed twice: as it stands, and with a type
// check that takes only capitals and blanks, as the program's check does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/script.hpp"

namespace {

using heartfill::Script;
using heartfill::ScriptLine;

void fail(const char* what, int line) {
  std::fprintf(stderr, "script parser: %s (line %d)\n", what, line);
  std::abort();
}

std::optional<std::string> capitals_only(const std::string& text) {
  for (char c : text)
    if (c != ' ' && (c < 'A' || c > 'Z')) return std::string("no key");
  return std::nullopt;
}

void check(const std::string& text, const heartfill::TypeCheck& type_check) {
  int lines = 1;
  for (char c : text) lines += c == '\n';
  Script script;
  if (const auto error = heartfill::parse_script(text, script, type_check)) {
    if (error->line < 1 || error->line > lines) fail("an error outside the text", error->line);
    const std::string prefix = "line " + std::to_string(error->line) + ": ";
    if (error->message.rfind(prefix, 0) != 0) fail("an error without its line number", error->line);
    return;
  }
  int last = 0;
  for (const ScriptLine& l : script.lines) {
    if (l.line <= last || l.line > lines) fail("line numbers out of order", l.line);
    last = l.line;
    switch (l.op) {
      case ScriptLine::Op::wait:
        if (l.count < 0 || l.count > 1000000000) fail("a wait out of range", l.line);
        break;
      case ScriptLine::Op::type:
        if (l.text.empty()) fail("an empty type", l.line);
        if (type_check && type_check(l.text)) fail("a type that the check refuses", l.line);
        break;
      case ScriptLine::Op::shot:
      case ScriptLine::Op::tap_kind:
        if (l.text.empty()) fail("a line without its argument", l.line);
        break;
      default:
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check(text, {});
  check(text, capitals_only);
  return 0;
}
