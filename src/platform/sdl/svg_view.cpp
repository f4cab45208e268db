#include "platform/sdl/svg_view.hpp"

#include <algorithm>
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

// An element's start tag: where it begins ('<'), where its attributes begin (past its name) and
// end (at its closing '>' or "/>"), and where the tag ends (past its '>').
struct Tag {
  std::string_view name;
  std::size_t begin = 0, attrs_begin = 0, attrs_end = 0, end = 0;
  bool closed = false;  // "/>": no content
  std::vector<Attribute> attributes;
};

// From i, the next '<' that begins an element's start or end tag, past comments, declarations
// and processing instructions; npos when there is none, nullopt when one of those never ends.
std::optional<std::size_t> next_tag(std::string_view s, std::size_t i) {
  for (;;) {
    i = s.find('<', i);
    if (i == std::string_view::npos) return i;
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
      return i;
    }
    if (skip_to == std::string_view::npos) return std::nullopt;
    i = skip_to;
  }
}

// The start tag at `at` (its '<'), its attributes' values quoted.
std::optional<Tag> read_tag(std::string_view s, std::size_t at) {
  Tag tag;
  tag.begin = at;
  std::size_t p = at + 1;
  while (p < s.size() && !blank(s[p]) && s[p] != '>' && s[p] != '/') ++p;
  tag.name = s.substr(at + 1, p - at - 1);
  if (tag.name.empty()) return std::nullopt;
  tag.attrs_begin = p;
  for (;;) {
    const std::size_t begin = p;
    while (p < s.size() && blank(s[p])) ++p;
    if (p >= s.size()) return std::nullopt;
    if (s[p] == '>' || (s[p] == '/' && p + 1 < s.size() && s[p + 1] == '>')) {
      tag.attrs_end = begin;
      tag.closed = s[p] == '/';
      tag.end = p + (tag.closed ? 2 : 1);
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

// Past the end of the element whose start tag is `tag`; nullopt when it never ends.
std::optional<std::size_t> element_end(std::string_view s, const Tag& tag) {
  if (tag.closed) return tag.end;
  int depth = 1;
  std::size_t p = tag.end;
  for (;;) {
    const std::optional<std::size_t> at = next_tag(s, p);
    if (!at || *at == std::string_view::npos) return std::nullopt;
    if (s.substr(*at, 2) == "</") {
      const std::size_t close = s.find('>', *at);
      if (close == std::string_view::npos) return std::nullopt;
      p = close + 1;
      if (--depth == 0) return p;
      continue;
    }
    const std::optional<Tag> inner = read_tag(s, *at);
    if (!inner) return std::nullopt;
    if (!inner->closed) ++depth;
    p = inner->end;
  }
}

// The root element's start tag: an <svg> first, past declarations, processing instructions
// and comments.
std::optional<Tag> root_tag(std::string_view s) {
  const std::optional<std::size_t> at = next_tag(s, 0);
  if (!at || *at == std::string_view::npos || s.substr(*at, 2) == "</") return std::nullopt;
  std::optional<Tag> tag = read_tag(s, *at);
  if (!tag || tag->name != "svg") return std::nullopt;
  return tag;
}

// The spans of the root's child elements, in order; nullopt when one or the root never ends.
using Span = std::pair<std::size_t, std::size_t>;
std::optional<std::vector<Span>> children(std::string_view s, const Tag& root) {
  std::vector<Span> spans;
  if (root.closed) return spans;
  for (std::size_t p = root.end;;) {
    const std::optional<std::size_t> child = next_tag(s, p);
    if (!child || *child == std::string_view::npos) return std::nullopt;
    if (s.substr(*child, 2) == "</") return spans;
    const std::optional<Tag> t = read_tag(s, *child);
    const std::optional<std::size_t> end = t ? element_end(s, *t) : std::nullopt;
    if (!end) return std::nullopt;
    spans.emplace_back(*child, *end);
    p = *end;
  }
}

const Attribute* find(const Tag& tag, std::string_view name) {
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

// A number attribute (px allowed), or `fallback` when it is absent; nullopt when unreadable.
std::optional<double> number_attr(const Tag& tag, std::string_view name,
                                  std::optional<double> fallback) {
  const Attribute* a = find(tag, name);
  if (!a) return fallback;
  std::string_view v = a->value;
  while (!v.empty() && blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && blank(v.back())) v.remove_suffix(1);
  if (v.size() > 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
  return core::text_to_number(v);
}

// The box around every point of a path of absolute commands (a curve lies within its control
// points); nullopt for relative commands, arcs, or numbers not plainly written.
std::optional<SvgView> path_box(std::string_view d) {
  char command = 0;
  int next = 0;  // of a pair: 0 for x, 1 for y
  std::vector<double> xs, ys;
  std::size_t p = 0;
  while (p < d.size()) {
    const char c = d[p];
    if (blank(c) || c == ',') {
      ++p;
      continue;
    }
    if (std::string_view("MLCQSTZHV").find(c) != std::string_view::npos) {
      command = c;
      next = 0;
      ++p;
      continue;
    }
    const std::size_t b = p;
    if (d[p] == '-') ++p;
    while (p < d.size() && d[p] >= '0' && d[p] <= '9') ++p;
    if (p < d.size() && d[p] == '.') {
      ++p;
      while (p < d.size() && d[p] >= '0' && d[p] <= '9') ++p;
    }
    if (p < d.size() && (d[p] == 'e' || d[p] == 'E')) {
      ++p;
      if (p < d.size() && d[p] == '-') ++p;
      while (p < d.size() && d[p] >= '0' && d[p] <= '9') ++p;
    }
    const std::optional<double> v = core::text_to_number(d.substr(b, p - b));
    if (!v || command == 0 || command == 'Z') return std::nullopt;
    if (command == 'H') {
      xs.push_back(*v);
    } else if (command == 'V') {
      ys.push_back(*v);
    } else {
      (next == 0 ? xs : ys).push_back(*v);
      next = 1 - next;
    }
  }
  if (xs.empty() || ys.empty() || next != 0) return std::nullopt;
  const auto [x0, x1] = std::minmax_element(xs.begin(), xs.end());
  const auto [y0, y1] = std::minmax_element(ys.begin(), ys.end());
  return SvgView{*x0, *y0, *x1 - *x0, *y1 - *y0};
}

// What a child of the root draws, and within what box when its own attributes tell.
SvgElement element_of(const Tag& tag) {
  static constexpr std::string_view quiet[] = {
      "defs",    "linearGradient", "radialGradient", "title", "desc",   "metadata", "style",
      "pattern", "symbol",         "clipPath",       "mask",  "filter", "marker"};
  SvgElement e;
  for (std::string_view q : quiet)
    if (tag.name == q) {
      e.draws = false;
      return e;
    }
  // Anything that moves or widens what it draws leaves its box unknown.
  for (std::string_view a : {"transform", "style", "filter", "clip-path", "mask", "marker-start",
                             "marker-mid", "marker-end"})
    if (find(tag, a)) return e;
  if (const Attribute* stroke = find(tag, "stroke"); stroke && stroke->value != "none") return e;
  if (tag.name == "circle") {
    const auto cx = number_attr(tag, "cx", 0.0), cy = number_attr(tag, "cy", 0.0);
    const auto r = number_attr(tag, "r", std::nullopt);
    if (cx && cy && r && *r >= 0) e.box = SvgView{*cx - *r, *cy - *r, 2 * *r, 2 * *r};
  } else if (tag.name == "ellipse") {
    const auto cx = number_attr(tag, "cx", 0.0), cy = number_attr(tag, "cy", 0.0);
    const auto rx = number_attr(tag, "rx", std::nullopt), ry = number_attr(tag, "ry", std::nullopt);
    if (cx && cy && rx && ry && *rx >= 0 && *ry >= 0)
      e.box = SvgView{*cx - *rx, *cy - *ry, 2 * *rx, 2 * *ry};
  } else if (tag.name == "rect") {
    const auto x = number_attr(tag, "x", 0.0), y = number_attr(tag, "y", 0.0);
    const auto w = number_attr(tag, "width", std::nullopt);
    const auto h = number_attr(tag, "height", std::nullopt);
    if (x && y && w && h && *w >= 0 && *h >= 0) e.box = SvgView{*x, *y, *w, *h};
  } else if (tag.name == "path") {
    if (const Attribute* d = find(tag, "d")) e.box = path_box(d->value);
  }
  return e;
}

std::optional<SvgRoot> root_of(const Tag& tag) {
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
  const std::optional<Tag> tag = root_tag(svg);
  if (!tag) return std::nullopt;
  return root_of(*tag);
}

std::optional<std::vector<SvgElement>> svg_elements(const std::string& svg) {
  const std::optional<Tag> root = root_tag(svg);
  const std::optional<std::vector<Span>> spans =
      root && root_of(*root) ? children(svg, *root) : std::nullopt;
  if (!spans) return std::nullopt;
  std::vector<SvgElement> elements;
  for (const Span& span : *spans) elements.push_back(element_of(*read_tag(svg, span.first)));
  return elements;
}

namespace {

// The root's size and view box rewritten (and, when `fill`, its preserveAspectRatio made "none",
// so that the view box fills the root however their proportions differ).
std::optional<std::string> rewritten(const std::string& svg, const SvgView& part, double width,
                                     double height, const std::vector<bool>& keep, bool fill) {
  const std::optional<Tag> tag = root_tag(svg);
  if (!tag || !root_of(*tag) || !(part.w > 0) || !(part.h > 0) || !(width > 0) || !(height > 0))
    return std::nullopt;
  std::vector<Span> dropped;
  if (!keep.empty()) {
    const std::optional<std::vector<Span>> spans = children(svg, *tag);
    if (!spans || spans->size() != keep.size()) return std::nullopt;
    for (std::size_t i = 0; i < spans->size(); ++i)
      if (!keep[i] && element_of(*read_tag(svg, (*spans)[i].first)).draws)
        dropped.push_back((*spans)[i]);
  }
  std::string out = svg.substr(0, tag->attrs_begin);
  std::size_t at = tag->attrs_begin;
  for (const Attribute& a : tag->attributes) {
    if (a.name != "width" && a.name != "height" && a.name != "viewBox" &&
        !(fill && a.name == "preserveAspectRatio"))
      continue;
    out.append(svg, at, a.begin - at);
    at = a.end;
  }
  out.append(svg, at, tag->attrs_end - at);
  out += " width=\"" + core::number_to_text(width) + "\" height=\"" + core::number_to_text(height) +
         "\" viewBox=\"" + core::number_to_text(part.x) + " " + core::number_to_text(part.y) + " " +
         core::number_to_text(part.w) + " " + core::number_to_text(part.h) + "\"";
  if (fill) out += " preserveAspectRatio=\"none\"";
  at = tag->attrs_end;
  for (const Span& span : dropped) {
    out.append(svg, at, span.first - at);
    at = span.second;
  }
  out.append(svg, at, std::string::npos);
  return out;
}

}  // namespace

std::optional<std::string> svg_showing(const std::string& svg, const SvgView& part, double width,
                                       double height, const std::vector<bool>& keep) {
  return rewritten(svg, part, width, height, keep, false);
}

std::optional<std::string> svg_stretched(const std::string& svg, double width, double height) {
  const std::optional<SvgRoot> root = svg_root(svg);
  if (!root) return std::nullopt;
  return rewritten(svg, root->view, width, height, {}, true);
}

}  // namespace heartfill::sdl
