#include "platform/sdl/svg_view.hpp"

#include <string_view>
#include <vector>

#include "core/number_text.hpp"

namespace heartfill::sdl {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct Attribute {
  std::string_view name, value;
  std::size_t begin = 0, end = 0;  // the attribute's span in the text, its leading blank included
};

// The root element's tag: where its attributes begin and end (at its closing '>' or "/>"), and
// the attributes. Declarations, processing instructions and comments before it are passed over.
struct RootTag {
  std::size_t attrs_begin = 0, attrs_end = 0;
  std::vector<Attribute> attributes;
};

std::optional<RootTag> root_tag(std::string_view s) {
  std::size_t i = 0;
  for (;;) {
    i = s.find('<', i);
    if (i == std::string_view::npos) return std::nullopt;
    const std::string_view rest = s.substr(i);
    std::size_t skip_to = std::string_view::npos;
    if (rest.substr(0, 4) == "<!--") {
      skip_to = s.find("-->", i + 4);
      if (skip_to != std::string_view::npos) skip_to += 3;
    } else if (rest.substr(0, 2) == "<?") {
      skip_to = s.find("?>", i + 2);
      if (skip_to != std::string_view::npos) skip_to += 2;
    } else if (rest.substr(0, 2) == "<!") {
      skip_to = s.find('>', i + 2);
      if (skip_to != std::string_view::npos) skip_to += 1;
    } else {
      break;
    }
    if (skip_to == std::string_view::npos) return std::nullopt;
    i = skip_to;
  }
  if (s.substr(i, 4) != "<svg" || i + 4 >= s.size() ||
      !(blank(s[i + 4]) || s[i + 4] == '>' || s[i + 4] == '/'))
    return std::nullopt;
  RootTag tag;
  tag.attrs_begin = i + 4;
  std::size_t p = tag.attrs_begin;
  for (;;) {
    const std::size_t begin = p;
    while (p < s.size() && blank(s[p])) ++p;
    if (p >= s.size()) return std::nullopt;
    if (s[p] == '>' || s[p] == '/') {
      tag.attrs_end = begin;
      return tag;
    }
    const std::size_t name_begin = p;
    while (p < s.size() && !blank(s[p]) && s[p] != '=' && s[p] != '>' && s[p] != '/') ++p;
    const std::string_view name = s.substr(name_begin, p - name_begin);
    while (p < s.size() && blank(s[p])) ++p;
    if (name.empty() || p >= s.size() || s[p] != '=') return std::nullopt;
    ++p;
    while (p < s.size() && blank(s[p])) ++p;
    if (p >= s.size() || (s[p] != '"' && s[p] != '\'')) return std::nullopt;
    const char quote = s[p];
    const std::size_t value_end = s.find(quote, p + 1);
    if (value_end == std::string_view::npos) return std::nullopt;
    tag.attributes.push_back(
        Attribute{name, s.substr(p + 1, value_end - p - 1), begin, value_end + 1});
    p = value_end + 1;
  }
}

const Attribute* find(const RootTag& tag, std::string_view name) {
  for (const Attribute& a : tag.attributes)
    if (a.name == name) return &a;
  return nullptr;
}

// A length of the root: a plain number, or one in px (the rasteriser's unit).
std::optional<double> length(std::string_view v) {
  while (!v.empty() && blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && blank(v.back())) v.remove_suffix(1);
  if (v.size() > 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
  const std::optional<double> n = core::text_to_number(v);
  if (!n || !(*n > 0)) return std::nullopt;
  return n;
}

// The four numbers of a viewBox, apart by blanks or commas.
std::optional<SvgView> view_box(std::string_view v) {
  double n[4];
  std::size_t p = 0;
  for (double& x : n) {
    while (p < v.size() && (blank(v[p]) || v[p] == ',')) ++p;
    const std::size_t b = p;
    while (p < v.size() && !blank(v[p]) && v[p] != ',') ++p;
    const std::optional<double> d = core::text_to_number(v.substr(b, p - b));
    if (!d) return std::nullopt;
    x = *d;
  }
  while (p < v.size() && (blank(v[p]) || v[p] == ',')) ++p;
  if (p != v.size() || !(n[2] > 0) || !(n[3] > 0)) return std::nullopt;
  return SvgView{n[0], n[1], n[2], n[3]};
}

std::optional<SvgRoot> root_of(const RootTag& tag) {
  const Attribute* width = find(tag, "width");
  const Attribute* height = find(tag, "height");
  const Attribute* box = find(tag, "viewBox");
  SvgRoot root;
  if (box) {
    const std::optional<SvgView> view = view_box(box->value);
    if (!view) return std::nullopt;
    root.view = *view;
  }
  // Without a size the root takes the view box's; without a view box it shows its own size.
  double w = root.view.w, h = root.view.h;
  if (width) {
    const std::optional<double> v = length(width->value);
    if (!v) return std::nullopt;
    w = *v;
  }
  if (height) {
    const std::optional<double> v = length(height->value);
    if (!v) return std::nullopt;
    h = *v;
  }
  if (!box && !(width && height)) return std::nullopt;
  root.width = w;
  root.height = h;
  if (!box) root.view = SvgView{0, 0, w, h};
  return root;
}

}  // namespace

std::optional<SvgRoot> svg_root(const std::string& svg) {
  const std::optional<RootTag> tag = root_tag(svg);
  if (!tag) return std::nullopt;
  return root_of(*tag);
}

std::optional<std::string> svg_showing(const std::string& svg, const SvgView& part, double width,
                                       double height) {
  const std::optional<RootTag> tag = root_tag(svg);
  if (!tag || !root_of(*tag) || !(part.w > 0) || !(part.h > 0) || !(width > 0) || !(height > 0))
    return std::nullopt;
  std::string out = svg.substr(0, tag->attrs_begin);
  std::size_t at = tag->attrs_begin;
  for (const Attribute& a : tag->attributes) {
    if (a.name != "width" && a.name != "height" && a.name != "viewBox") continue;
    out.append(svg, at, a.begin - at);
    at = a.end;
  }
  out.append(svg, at, tag->attrs_end - at);
  out += " width=\"" + core::number_to_text(width) + "\" height=\"" + core::number_to_text(height) +
         "\" viewBox=\"" + core::number_to_text(part.x) + " " + core::number_to_text(part.y) + " " +
         core::number_to_text(part.w) + " " + core::number_to_text(part.h) + "\"";
  out.append(svg, tag->attrs_end, std::string::npos);
  return out;
}

}  // namespace heartfill::sdl
