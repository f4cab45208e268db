/*
 * Parses the art manifest into a table of sprites and finds them by id or by name. Each manifest
 * line is split on white space, checked, and added only once its checks pass; the first bad line
 * ends the parse with a message carrying its number. Pictures enter the same table unloaded and
 * get their size later. An id is an index into sprites_, and freed_ marks dead entries without
 * removing them, so the other ids keep their meaning while by_name_ leads to one live sprite per
 * name.
 */
#include "platform/sprites.hpp"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/number_text.hpp"
#include "core/utf8.hpp"

namespace heartfill {

namespace {

// On failure out keeps its old value, so a caller has to test the result before using it.
bool parse_double(const std::string& s, double& out) {
  const std::optional<double> n = core::text_to_number(s);
  if (n) out = *n;
  return n.has_value();
}

// Splits "a.svg,b.svg" or "a.svg*26" into frame file names.
std::optional<std::string> parse_frames(const std::string& list, std::vector<std::string>& out) {
  // A star anywhere selects the repeat form: "a.svg*26" gives 26 frames with the same file name,
  // which labels= can then tell apart.
  auto star = list.find('*');
  if (star != std::string::npos) {
    std::string file = list.substr(0, star);
    const std::optional<long long> n = core::text_to_whole(list.substr(star + 1));
    if (file.empty() || !n || *n < 1 || *n > 1000)
      return "bad frame list '" + list + "' (expected FILE*N with N from 1 to 1000)";
    out.assign(static_cast<std::size_t>(*n), file);
    return std::nullopt;
  }
  std::stringstream ss(list);
  std::string item;
  while (std::getline(ss, item, ',')) {
    if (item.empty()) return "empty file name in frame list '" + list + "'";
    out.push_back(item);
  }
  if (out.empty()) return "no frames";
  return std::nullopt;
}

// The code points of UTF-8 text, one string each.
std::vector<std::string> split_code_points(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    // The loop ends only because each boundary lies beyond the position it was asked from.
    const std::size_t end = core::next_boundary(text, at);
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

bool parse_colour(const std::string& text, Colour& out) {
  if (text.size() != 7 || text[0] != '#') return false;
  unsigned value = 0;
  auto res = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
  // from_chars stops at the first character that is no hex digit and still reports success, so the
  // end pointer is what refuses "#12x456". For "#FF8000" the shifts below give 255, 128 and 0.
  if (res.ec != std::errc() || res.ptr != text.data() + 7) return false;
  out = make_colour(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 255),
                    static_cast<int>(value & 255));
  return true;
}

// One `key=value` field after the frames into the sprite's labels; an error message otherwise.
std::optional<std::string> parse_label_field(const std::string& field, FrameLabels& labels,
                                             bool& has_texts) {
  const auto eq = field.find('=');
  const std::string key = field.substr(0, eq);
  const std::string value = eq == std::string::npos ? "" : field.substr(eq + 1);
  if (eq == std::string::npos || value.empty())
    return "unexpected text '" + field + "' after the frames";
  if (key == "labels") {
    labels.texts = split_code_points(value);
    has_texts = true;
  } else if (key == "label_font") {
    double n = 0;
    // The number is read as a double and compared with its whole part, so 2.5 is refused rather
    // than cut to 2.
    if (!parse_double(value, n) || n != static_cast<int>(n) || n < 0 || n >= font_count)
      return "label_font must be a font number from 0 to " + std::to_string(font_count - 1);
    labels.font = static_cast<FontId>(n);
  } else if (key == "label_colour") {
    if (!parse_colour(value, labels.colour)) return "label_colour must be #RRGGBB";
  } else if (key == "label_at") {
    const auto comma = value.find(',');
    if (comma == std::string::npos || !parse_double(value.substr(0, comma), labels.at_x) ||
        !parse_double(value.substr(comma + 1), labels.at_y))
      return "label_at must be two fractions: label_at=X,Y";
  } else {
    return "unexpected text '" + field + "' after the frames";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SpriteTable::parse_manifest(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline leaves the carriage return of a CRLF line end, which would otherwise stick to the
    // last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream fields(line);
    std::string name, w, h, xo, yo, frames, extra;
    fields >> name >> w >> h >> xo >> yo >> frames;
    const std::string where = "manifest line " + std::to_string(number) + ": ";
    // Once one extraction fails the later ones leave their strings empty, so testing the last
    // field catches a line that lacks any of the six.
    if (frames.empty()) return where + "expected: name width height xorigin yorigin frames";
    SpriteInfo info;
    FrameLabels labels;
    bool has_labels = false, has_label_fields = false;
    while (fields >> extra) {
      // Tested before the general raster= prefix, which would try to read "sparse" as a number and
      // refuse it.
      if (extra == "raster=sparse") {
        info.sparse = true;
        continue;
      }
      if (extra.rfind("raster=", 0) == 0) {
        // Written as a negated comparison so that a NaN share would be refused too.
        if (!parse_double(extra.substr(7), info.raster_share) || !(info.raster_share > 0) ||
            info.raster_share > 1)
          return where + "raster= must be a share above 0 and at most 1, or sparse";
        continue;
      }
      if (extra.rfind("ahead=", 0) == 0) {
        if (extra == "ahead=surface") {
          info.ahead_surface = true;
        } else if (extra == "ahead=idle") {
          info.ahead_idle = true;
        } else {
          return where + "ahead= must be ahead=surface or ahead=idle";
        }
        // The flags outlive one field, so the clash is caught whichever of the two comes first on
        // the line.
        if (info.ahead_surface && info.ahead_idle)
          return where + "ahead=surface and ahead=idle exclude each other";
        continue;
      }
      if (auto err = parse_label_field(extra, labels, has_labels)) return where + *err;
      // Set by labels= as well; has_labels tells the two cases apart after the loop, where a
      // label_font without labels= is an error.
      has_label_fields = true;
    }
    info.name = name;
    if (!parse_double(w, info.width) || !parse_double(h, info.height) || info.width <= 0 ||
        info.height <= 0)
      return where + "width and height must be positive numbers";
    if (!parse_double(xo, info.xorigin) || !parse_double(yo, info.yorigin))
      return where + "the origin must be two numbers";
    if (auto err = parse_frames(frames, info.frames)) return where + *err;
    if (info.sparse && info.raster_share < 1)
      return where + "raster=sparse and a raster= share exclude each other";
    if (has_label_fields && !has_labels) return where + "label fields without labels=";
    if (has_labels) {
      // One code point labels one frame, so "a.svg*26" needs exactly 26 of them.
      if (labels.texts.size() != info.frames.size())
        return where + "labels= gives " + std::to_string(labels.texts.size()) + " labels for " +
               std::to_string(info.frames.size()) + " frames";
      info.labels = std::move(labels);
    }
    // The lookup covers everything already in the table, not just this manifest. Sprites added
    // from earlier lines stay there when a later line fails.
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
  const auto id = static_cast<SpriteId>(sprites_.size());
  // The first live sprite of a name keeps it, as a search in table order would find it.
  by_name_.try_emplace(info.name, id);
  // The move comes after the name has gone into by_name_, as it may empty info.name. freed_ grows
  // in step, so one id indexes both.
  sprites_.push_back(std::move(info));
  freed_.push_back(false);
  return id;
}

SpriteId SpriteTable::find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? no_sprite : it->second;
}

SpriteId SpriteTable::id(std::string_view name) const {
  SpriteId s = find(name);
  if (s == no_sprite) throw std::runtime_error("unknown sprite '" + std::string(name) + "'");
  return s;
}

// Negative, out of range and freed ids all give nullptr; the other methods that take an id rely on
// this check.
const SpriteInfo* SpriteTable::get(SpriteId id) const {
  if (id < 0 || static_cast<std::size_t>(id) >= sprites_.size() ||
      freed_[static_cast<std::size_t>(id)])
    return nullptr;
  return &sprites_[static_cast<std::size_t>(id)];
}

SpriteInfo* SpriteTable::get_mut(SpriteId id) {
  // Reuses get()'s checks; casting const away is allowed because this method is itself called on a
  // non-const table.
  return const_cast<SpriteInfo*>(static_cast<const SpriteTable*>(this)->get(id));
}

int SpriteTable::frame_count(SpriteId id) const {
  const SpriteInfo* s = get(id);
  if (!s) return 0;
  // A live sprite without a frame list, such as a picture, counts as one frame.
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
  // A load that finishes after free_picture() does nothing, since get_mut() then returns null; a
  // manifest sprite's size is left alone too.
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
  const SpriteInfo* s = get(id);
  if (!s || !s->picture) return;
  // Marked before the name is passed on, so the search below cannot pick this sprite again. The
  // entry itself stays, which keeps s usable to the end.
  freed_[static_cast<std::size_t>(id)] = true;
  auto it = by_name_.find(s->name);
  // When the name belongs to another sprite, freeing this one leaves the lookup as it is.
  if (it == by_name_.end() || it->second != id) return;
  // The name passes to the next live sprite that carries it, if any.
  by_name_.erase(it);
  // The lowest live id wins: if 3, 5 and 7 share a name, freeing 3 hands it to 5.
  for (std::size_t i = 0; i < sprites_.size(); ++i)
    if (!freed_[i] && sprites_[i].name == s->name) {
      by_name_.emplace(s->name, static_cast<SpriteId>(i));
      break;
    }
}

}  // namespace heartfill
