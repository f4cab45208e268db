#include "platform/sprites.hpp"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace heartfill {

namespace {

bool parse_double(const std::string& s, double& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto res = std::from_chars(b, e, out);
  return res.ec == std::errc() && res.ptr == e;
}

// Splits "a.svg,b.svg" or "a.svg*26" into frame file names.
std::optional<std::string> parse_frames(const std::string& spec, std::vector<std::string>& out) {
  auto star = spec.find('*');
  if (star != std::string::npos) {
    std::string file = spec.substr(0, star);
    int n = 0;
    const std::string count = spec.substr(star + 1);
    auto res = std::from_chars(count.data(), count.data() + count.size(), n);
    if (file.empty() || res.ec != std::errc() || res.ptr != count.data() + count.size() || n < 1 ||
        n > 1000)
      return "bad frame list '" + spec + "' (expected FILE*N with N from 1 to 1000)";
    out.assign(static_cast<std::size_t>(n), file);
    return std::nullopt;
  }
  std::stringstream ss(spec);
  std::string item;
  while (std::getline(ss, item, ',')) {
    if (item.empty()) return "empty file name in frame list '" + spec + "'";
    out.push_back(item);
  }
  if (out.empty()) return "no frames";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SpriteTable::parse_manifest(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream fields(line);
    std::string name, w, h, xo, yo, frames, extra;
    fields >> name >> w >> h >> xo >> yo >> frames;
    const std::string where = "manifest line " + std::to_string(number) + ": ";
    if (frames.empty()) return where + "expected: name width height xorigin yorigin frames";
    if (fields >> extra) return where + "unexpected text '" + extra + "' after the frames";
    SpriteInfo info;
    info.name = name;
    if (!parse_double(w, info.width) || !parse_double(h, info.height) || info.width <= 0 ||
        info.height <= 0)
      return where + "width and height must be positive numbers";
    if (!parse_double(xo, info.xorigin) || !parse_double(yo, info.yorigin))
      return where + "the origin must be two numbers";
    if (auto err = parse_frames(frames, info.frames)) return where + *err;
    if (find(name) != no_sprite) return where + "sprite '" + name + "' is listed twice";
    add(std::move(info));
  }
  return std::nullopt;
}

std::optional<std::string> SpriteTable::load_manifest(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "cannot read the art manifest " + path;
  std::stringstream ss;
  ss << f.rdbuf();
  return parse_manifest(ss.str());
}

SpriteId SpriteTable::add(SpriteInfo info) {
  sprites_.push_back(std::move(info));
  freed_.push_back(false);
  return static_cast<SpriteId>(sprites_.size() - 1);
}

SpriteId SpriteTable::find(std::string_view name) const {
  for (std::size_t i = 0; i < sprites_.size(); ++i)
    if (!freed_[i] && sprites_[i].name == name) return static_cast<SpriteId>(i);
  return no_sprite;
}

SpriteId SpriteTable::id(std::string_view name) const {
  SpriteId s = find(name);
  if (s == no_sprite) throw std::runtime_error("unknown sprite '" + std::string(name) + "'");
  return s;
}

const SpriteInfo* SpriteTable::get(SpriteId id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= sprites_.size() ||
      freed_[static_cast<std::size_t>(id)])
    return nullptr;
  return &sprites_[static_cast<std::size_t>(id)];
}

SpriteInfo* SpriteTable::get_mut(SpriteId id) {
  return const_cast<SpriteInfo*>(static_cast<const SpriteTable*>(this)->get(id));
}

int SpriteTable::frame_count(SpriteId id) const {
  const SpriteInfo* s = get(id);
  if (!s) return 0;
  return s->frames.empty() ? 1 : static_cast<int>(s->frames.size());
}

SpriteId SpriteTable::add_picture(std::string name) {
  SpriteInfo info;
  info.name = std::move(name);
  info.picture = true;
  info.loaded = false;
  return add(std::move(info));
}

void SpriteTable::set_picture_loaded(SpriteId id, double w, double h) {
  if (SpriteInfo* s = get_mut(id); s && s->picture) {
    s->width = w;
    s->height = h;
    s->loaded = true;
  }
}

bool SpriteTable::picture_exists(SpriteId id) const {
  const SpriteInfo* s = get(id);
  return s && s->picture && s->loaded;
}

void SpriteTable::free_picture(SpriteId id) {
  if (const SpriteInfo* s = get(id); s && s->picture) freed_[static_cast<std::size_t>(id)] = true;
}

}  // namespace heartfill
