// Input scripts: the same lines drive the headless host in tests and the real program.
//   wait N | tap X Y | tap KIND | press X Y | move X Y | release X Y | type TEXT |
//   key back|S|R | answer yes|no | ad close | shot FILE | state | quit
// Coordinates are layout units; they pass through the same view mapping as real input, and the
// input enters through the host's input path (Host::inject), so an open modal panel takes it as
// it would a finger's. `answer yes|no` taps the open question's button, `ad close` the shown
// advert's close button.
// Blank lines are skipped; '#' at the start of a line or after a blank starts a comment that
// runs to the line end. A UTF-8 byte-order mark before the first line is skipped. `type`
// types the text after "type" and one blank exactly, every further blank included.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime.hpp"

namespace heartfill {

struct ScriptLine {
  enum class Op {
    wait,
    tap_point,
    tap_kind,
    press,
    move,
    release,
    type,
    key,
    answer,
    ad_close,
    shot,
    state,
    quit
  };
  Op op = Op::wait;
  int line = 0;         // 1-based line number in the file
  long long count = 0;  // wait
  double x = 0, y = 0;
  int key = 0;
  bool yes = false;
  std::string text;  // tap KIND, type TEXT, shot FILE
};

struct ScriptError {
  int line = 0;
  std::string message;  // "line N: ..." ready to print
};

struct Script {
  std::vector<ScriptLine> lines;
};

// Checks the text of a `type` line when the script is parsed: a message saying what cannot be
// typed, or nothing when all of it can.
using TypeCheck = std::function<std::optional<std::string>(const std::string& text)>;

// Parses a whole script; the first bad line gives the error. Without a type check any text of
// a `type` line is taken and only its run can fail.
std::optional<ScriptError> parse_script(const std::string& text, Script& out,
                                        const TypeCheck& type_check = {});

// Reads a script file whole: false (with the reason) when it cannot be read, a folder
// included.
bool read_script_file(const std::string& path, std::string& text, std::string& why);

struct ScriptHooks {
  // Layout points to tap, in order, for the characters of TEXT; nullopt (with a message) when
  // some character has no key or no keyboard is open.
  std::function<std::optional<std::vector<std::pair<double, double>>>(const std::string& text,
                                                                      std::string& why)>
      type_points;
  // The JSON object that `state` prints (one line, without the newline).
  std::function<std::string()> state;
};

class ScriptRunner {
 public:
  ScriptRunner(Runtime& rt, ScriptHooks hooks, std::ostream& out, std::ostream& err)
      : rt_(rt), hooks_(std::move(hooks)), out_(out), err_(err) {}
  // Runs the script to its end (or quit, or the app ending). Returns the exit status: 0 when
  // every line ran, 1 when a line failed at run time or the step bound was reached first, or a
  // state line could not be written (message on err).
  int run(const Script& script);
  // Runs one step of the runtime (hosts may hook frame pacing in here).
  std::function<void()> step_hook;
  // At most this many steps run (--frames); a `wait` longer than what is left is cut short.
  std::optional<long long> max_steps;

 private:
  void step();
  bool out_of_steps() const;
  void tap(double lx, double ly);
  void press(double lx, double ly);
  void move(double lx, double ly);
  void release(double lx, double ly);

  Runtime& rt_;
  ScriptHooks hooks_;
  std::ostream& out_;
  std::ostream& err_;
  long long steps_ = 0;
  bool cut_short_ = false;  // a step was asked for beyond max_steps
};

}  // namespace heartfill
