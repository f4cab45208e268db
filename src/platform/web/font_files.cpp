// The browser's FontFiles: the fonts bundled with the site, each face of the table subset to the
// glyphs the app can show and saved as a file of its own when the site was built. The bundle's
// index (fonts/files.txt in the site's data, one `family | style | file` a line) names them;
// there is no fontconfig in a browser.
#include "platform/sdl/font_files.hpp"

#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace heartfill::sdl {

namespace {

constexpr const char* bundle_dir = "/fonts";

std::string trimmed(std::string s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

}  // namespace

struct FontFiles::Impl {
  LogSink log;
  bool read = false;
  std::map<std::pair<std::string, std::string>, std::string> files;  // (family, style) -> file
};

FontFiles::FontFiles(LogSink log) : impl_(std::make_unique<Impl>()) {
  impl_->log = std::move(log);
}

FontFiles::~FontFiles() = default;

bool FontFiles::locate(const FontEntry& entry, std::string& file, int& index) {
  Impl& m = *impl_;
  if (!m.read) {
    m.read = true;
    std::ifstream in(std::string(bundle_dir) + "/files.txt");
    if (!in && m.log) m.log(std::string("fonts: no font index in ") + bundle_dir);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string family, style, name;
      if (!std::getline(fields, family, '|') || !std::getline(fields, style, '|') ||
          !std::getline(fields, name))
        continue;
      m.files[{trimmed(family), trimmed(style)}] = std::string(bundle_dir) + "/" + trimmed(name);
    }
  }
  const auto it = m.files.find({entry.family, entry.style});
  if (it == m.files.end()) return false;
  file = it->second;
  // Each bundled file holds the one face the table asks for.
  index = 0;
  return true;
}

}  // namespace heartfill::sdl
