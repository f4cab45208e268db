#include "platform/script.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>

#include "core/number_text.hpp"

namespace heartfill {

namespace {

bool parse_number(const std::string& s, double& out) {
  const std::optional<double> n = core::text_to_number(s);
  if (n) out = *n;
  return n.has_value();
}

bool is_kind_name(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

std::vector<std::string> split_words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The text after the command word and the one blank that follows it, kept as written: `type`
// types every further blank, trailing ones included.
std::string rest_after_command(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  const std::size_t space = line.find_first_of(" \t", start);
  if (space == std::string::npos) return "";
  return line.substr(space + 1);
}

// The line without its comment: a '#' at the start of the line or after a blank starts one,
// and that blank goes with it (so `type A # c` types "A"). A '#' inside a word is kept.
std::string without_comment(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '#') continue;
    if (i == 0) return "";
    if (line[i - 1] == ' ' || line[i - 1] == '\t') return line.substr(0, i - 1);
  }
  return line;
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

std::optional<ScriptError> parse_script(const std::string& text, Script& out,
                                        const TypeCheck& type_check) {
  out.lines.clear();
  std::istringstream in(text.starts_with(byte_order_mark) ? text.substr(byte_order_mark.size())
                                                          : text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    raw = without_comment(raw);
    const std::vector<std::string> w = split_words(raw);
    if (w.empty()) continue;
    auto fail = [&](const std::string& msg) {
      return ScriptError{number, "line " + std::to_string(number) + ": " + msg};
    };
    ScriptLine l;
    l.line = number;
    const std::string& op = w[0];
    auto need_args = [&](std::size_t n) { return w.size() == n + 1; };
    auto point = [&](ScriptLine::Op o) -> std::optional<ScriptError> {
      if (!need_args(2) || !parse_number(w[1], l.x) || !parse_number(w[2], l.y))
        return fail("'" + op + "' takes two numbers: " + op + " X Y");
      l.op = o;
      return std::nullopt;
    };
    if (op == "wait") {
      double n = 0;
      if (!need_args(1) || !parse_number(w[1], n) || n < 0 || n != std::floor(n) || n > 1e9)
        return fail("'wait' takes a whole number of steps: wait N");
      l.op = ScriptLine::Op::wait;
      l.count = static_cast<long long>(n);
    } else if (op == "tap") {
      if (need_args(1)) {
        if (!is_kind_name(w[1])) return fail("'tap' takes X Y or an element kind: tap KIND");
        l.op = ScriptLine::Op::tap_kind;
        l.text = w[1];
      } else if (auto e = point(ScriptLine::Op::tap_point)) {
        return e;
      }
    } else if (op == "press") {
      if (auto e = point(ScriptLine::Op::press)) return e;
    } else if (op == "move") {
      if (auto e = point(ScriptLine::Op::move)) return e;
    } else if (op == "release") {
      if (auto e = point(ScriptLine::Op::release)) return e;
    } else if (op == "type") {
      l.op = ScriptLine::Op::type;
      l.text = rest_after_command(raw);
      if (l.text.empty()) return fail("'type' needs the text to type: type TEXT");
      if (type_check) {
        if (std::optional<std::string> why = type_check(l.text)) return fail(*why);
      }
    } else if (op == "key") {
      l.op = ScriptLine::Op::key;
      if (!need_args(1)) return fail("'key' takes one of back, S, R");
      if (w[1] == "back") {
        l.key = key_back;
      } else if (w[1] == "S" || w[1] == "s") {
        l.key = key_s;
      } else if (w[1] == "R" || w[1] == "r") {
        l.key = key_r;
      } else {
        return fail("unknown key '" + w[1] + "' (expected back, S or R)");
      }
    } else if (op == "ad") {
      if (!need_args(1) || w[1] != "close") return fail("'ad' takes close: ad close");
      l.op = ScriptLine::Op::ad_close;
    } else if (op == "answer") {
      if (!need_args(1) || (w[1] != "yes" && w[1] != "no")) return fail("'answer' takes yes or no");
      l.op = ScriptLine::Op::answer;
      l.yes = w[1] == "yes";
    } else if (op == "shot") {
      l.op = ScriptLine::Op::shot;
      l.text = rest_after_command(raw);
      while (!l.text.empty() && (l.text.back() == ' ' || l.text.back() == '\t')) l.text.pop_back();
      if (l.text.empty()) return fail("'shot' needs a file name: shot FILE");
    } else if (op == "state" || op == "quit") {
      if (!need_args(0)) return fail("'" + op + "' takes nothing after it");
      l.op = op == "state" ? ScriptLine::Op::state : ScriptLine::Op::quit;
    } else {
      return fail("unknown command '" + op + "'");
    }
    out.lines.push_back(std::move(l));
  }
  return std::nullopt;
}

namespace {

// What a file that is not a regular file is, for the reason a script is refused.
std::string file_type_name(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string too_large_reason() {
  return "it holds more than " + std::to_string(script_max_bytes) +
         " bytes, more than a script may hold";
}

}  // namespace

bool read_script_file(const std::string& path, std::string& text, std::string& why) {
  text.clear();
  // The kind is looked at before the file is opened: opening a FIFO would wait for a writer.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    why = "it is " + file_type_name(info.st_mode) + ", not a regular file";
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  // What was opened is looked at again: the name may have been given to another file since.
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    ok = false;
    why = "it is " + file_type_name(info.st_mode) + ", not a regular file";
  } else if (static_cast<std::uintmax_t>(info.st_size) > script_max_bytes) {
    ok = false;
    why = too_large_reason();
  }
  // Read to its end, but never beyond the bound: the size said may not be what it holds.
  char buffer[16384];
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      why = std::string("a read failed: ") + std::strerror(errno);
    } else if (n == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(n) > script_max_bytes) {
      ok = false;
      why = too_large_reason();
    } else {
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!ok) text.clear();
  return ok;
}

void ScriptRunner::step() {
  if (out_of_steps()) {
    cut_short_ = true;
    return;
  }
  ++steps_;
  if (step_hook) {
    step_hook();
  } else {
    rt_.step();
  }
}

bool ScriptRunner::out_of_steps() const {
  return max_steps && steps_ >= *max_steps;
}

void ScriptRunner::queue(InputEvent::Type type, double lx, double ly) {
  pending_.push_back({type, lx, ly, 0});
}

void ScriptRunner::find_key(PendingStep& press) {
  std::string why;
  const auto points = hooks_.type_points(std::string(1, press.letter), why);
  if (!points || points->size() != 1) return;  // the point found when the line began stands
  press.lx = points->front().first;
  press.ly = points->front().second;
  if (pending_at_ < pending_.size() && pending_[pending_at_].letter == press.letter) {
    pending_[pending_at_].lx = press.lx;
    pending_[pending_at_].ly = press.ly;
  }
}

void ScriptRunner::queue_tap(double lx, double ly) {
  queue(InputEvent::Type::press, lx, ly);
  queue(InputEvent::Type::release, lx, ly);
}

namespace {

// The middle of an element's sprite rectangle, in layout units (origin, scale, angle applied).
bool element_middle(const Runtime& rt, const Element& e, double& lx, double& ly) {
  const SpriteInfo* s = rt.sprites().get(e.sprite_index);
  if (!s) return false;
  const double u = (s->width / 2 - s->xorigin) * e.image_xscale;
  const double v = (s->height / 2 - s->yorigin) * e.image_yscale;
  const double a = e.image_angle * std::numbers::pi / 180.0;
  lx = e.x + u * std::cos(a) + v * std::sin(a);
  ly = e.y - u * std::sin(a) + v * std::cos(a);
  return true;
}

}  // namespace

int ScriptRunner::run(const Script& script) {
  begin(script);
  for (;;)
    if (const auto status = advance()) return *status;
}

void ScriptRunner::begin(const Script& script) {
  script_ = script;
  next_line_ = 0;
  line_ = nullptr;
  pending_.clear();
  pending_at_ = 0;
  waits_left_ = 0;
  status_.reset();
  stopped_ = false;
  line_reached_ = 0;
  pictures_checked_ = false;
  shot_lines_.clear();
}

bool ScriptRunner::stop_now() {
  if (!stopped_ && stop_requested && stop_requested()) stopped_ = true;
  return stopped_;
}

std::optional<int> ScriptRunner::advance() {
  while (!status_) {
    if (stop_now()) {
      status_ = 1;
      break;
    }
    if (line_ && waits_left_ > 0 && !rt_.ended() && !cut_short_) {
      --waits_left_;
      step();
      return std::nullopt;
    }
    if (line_ && pending_at_ < pending_.size()) {
      PendingStep p = pending_[pending_at_++];
      if (p.letter && p.input == InputEvent::Type::press) find_key(p);
      if (p.input) {
        if (*p.input == InputEvent::Type::key) {
          rt_.host().inject({InputEvent::Type::key, 0, 0, p.key});
        } else {
          // Mapped now: a step before may have changed the view.
          double wx, wy;
          rt_.layout_to_window(p.lx, p.ly, wx, wy);
          rt_.host().inject({*p.input, wx, wy, 0});
        }
      }
      step();
      return std::nullopt;
    }
    // The pending line has made all its steps.
    if (line_ && cut_short_) {
      err_ << "line " << line_->line << ": the run reached its bound of " << *max_steps
           << " steps before the script ended\n";
      status_ = 1;
      break;
    }
    line_ = nullptr;
    pending_.clear();
    pending_at_ = 0;
    waits_left_ = 0;
    if (next_line_ >= script_.lines.size()) {
      status_ = 0;
      break;
    }
    if (rt_.ended()) {
      // As a run cut short by its bound: the lines after the one that ended the app never ran.
      err_ << "line " << line_reached_ << ": the app ended at step " << rt_.frame()
           << ", before the script ended (line " << script_.lines[next_line_].line
           << " and those after it never ran)\n";
      status_ = 1;
      break;
    }
    const ScriptLine& l = script_.lines[next_line_++];
    line_ = &l;
    line_reached_ = l.line;
    status_ = start_line(l);
  }
  if (!pictures_checked_) {
    // The run ends once its pictures are written, a frame's share a call where the host writes
    // them on the frame loop; one that could not be fails it.
    if (!rt_.host().write_pictures_a_frame()) return std::nullopt;
    pictures_checked_ = true;
    for (const PictureFailure& f : rt_.host().finish_pictures()) {
      const auto line = shot_lines_.find(f.path);
      if (line != shot_lines_.end()) err_ << "line " << line->second << ": ";
      err_ << "could not write the picture " << f.path << ": " << f.reason << "\n";
      if (*status_ == 0) status_ = 1;
    }
  }
  return status_;
}

std::optional<int> ScriptRunner::start_line(const ScriptLine& l) {
  auto fail = [&](const std::string& msg) {
    err_ << "line " << l.line << ": " << msg << "\n";
    return 1;
  };
  switch (l.op) {
    case ScriptLine::Op::wait:
      // Cut short at the bound at once, however long the wait.
      waits_left_ = l.count;
      break;
    case ScriptLine::Op::tap_point:
      queue_tap(l.x, l.y);
      break;
    case ScriptLine::Op::tap_kind: {
      Element* e = rt_.first_of_kind(l.text);
      double lx, ly;
      if (!e) return fail("no element of kind " + l.text + " to tap");
      if (!element_middle(rt_, *e, lx, ly)) return fail(l.text + " has no sprite to tap");
      queue_tap(lx, ly);
      break;
    }
    case ScriptLine::Op::press:
      queue(InputEvent::Type::press, l.x, l.y);
      break;
    case ScriptLine::Op::move:
      queue(InputEvent::Type::move, l.x, l.y);
      break;
    case ScriptLine::Op::release:
      queue(InputEvent::Type::release, l.x, l.y);
      break;
    case ScriptLine::Op::type: {
      if (!hooks_.type_points) return fail("this app cannot type");
      std::string why;
      auto points = hooks_.type_points(l.text, why);
      if (!points) return fail(why);
      // Every character that has a key is one byte: the i-th point is the i-th character's.
      for (std::size_t i = 0; i < points->size(); ++i) {
        queue_tap(points->at(i).first, points->at(i).second);
        const char letter = i < l.text.size() ? l.text[i] : 0;
        pending_[pending_.size() - 2].letter = letter;
        pending_.back().letter = letter;
      }
      break;
    }
    case ScriptLine::Op::key:
      pending_.push_back({InputEvent::Type::key, 0, 0, l.key});
      break;
    case ScriptLine::Op::ad_close: {
      // A tap on the shown panel's close button, through the host's input path.
      const auto button = rt_.host().panels().button(rt_, "close");
      if (!button) return fail("no advert is shown to close");
      queue_tap(button->x, button->y);
      break;
    }
    case ScriptLine::Op::answer: {
      // A tap on the open question's button, through the host's input path like any tap.
      if (!rt_.host().panels().question_text()) return fail("no question is open to answer");
      const auto button = rt_.host().panels().button(rt_, l.yes ? "yes" : "no");
      if (!button) return fail("the panel in front of the question has no such button");
      queue_tap(button->x, button->y);
      break;
    }
    case ScriptLine::Op::shot:
      if (!rt_.host().save_png(l.text)) return fail("could not write the picture " + l.text);
      shot_lines_[l.text] = l.line;
      break;
    case ScriptLine::Op::state:
      if (hooks_.state) {
        out_ << hooks_.state() << "\n";
      } else {
        out_ << "{\"step\":" << rt_.frame() << "}\n";
      }
      out_.flush();
      if (!out_) return fail("cannot write the state line");
      break;
    case ScriptLine::Op::quit:
      return 0;
  }
  return std::nullopt;
}

}  // namespace heartfill
