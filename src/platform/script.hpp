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

#include <cstddef>
#include <functional>
#include <map>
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

// The most a script file may hold: 1 MiB. The scripts the project keeps hold under 30 KB (the
// kill test's thousand taps 22 KB), and the monkey's replay of one run of the app a few
// thousand lines, well under 100 KB; a larger file was not written as a script, and reading
// it would spend memory on nothing (a device such as /dev/zero never ends).
inline constexpr std::size_t script_max_bytes = std::size_t{1} << 20;

// Reads a script file whole: false (with the reason) when it cannot be read. Anything but a
// regular file (a folder, a device, a FIFO, a socket) is refused before it is read, as is a
// file larger than script_max_bytes, and so is every failed read (/proc/self/mem's).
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

// Runs a script on a runtime, one step at a time: run() to its end in one call, or begin() and
// then advance() once per frame where the host's frame loop is not a loop of ours (the
// browser's animation frames). Both give the same steps, input and output.
//
//   state     event                              next
//   idle      begin                              running
//   running   advance: a line's step made        running   (nothing returned yet)
//   running   advance: last line done, quit,     writing   (a frame's share of the pictures
//             the app ended, a line failed,                  it took written)
//             the bound reached, a stop asked
//   writing   advance: pictures still waiting    writing   (another frame's share written)
//   writing   advance: none waiting              finished  (the exit status returned)
//   finished  advance                            finished  (the same status again)
// run() calls advance() until it returns a status, so it passes through writing at once.
class ScriptRunner {
 public:
  ScriptRunner(Runtime& rt, ScriptHooks hooks, std::ostream& out, std::ostream& err)
      : rt_(rt), hooks_(std::move(hooks)), out_(out), err_(err) {}
  // Runs the script to its end (or quit, or the app ending). Returns the exit status: 0 when
  // every line ran (the app may end during the last one), 1 when a line failed at run time, the
  // step bound was reached first, the app ended before the last line, or a state line could
  // not be written (message on err), and 1 with no message when stop_requested stopped it (see
  // stopped()). It then waits until the pictures it took are written (Host::finish_pictures):
  // one that could not be is status 1 too (message on err, naming the last line that took that
  // picture's file).
  int run(const Script& script);
  // Starts the script; the runner keeps a copy of it.
  void begin(const Script& script);
  // Runs the lines up to and including the next step (at most one step), or to the script's
  // end. Returns the exit status once the script has ended and its pictures are written,
  // nothing while it runs or while the host still writes them (Host::write_pictures_a_frame,
  // a frame's share a call).
  std::optional<int> advance();
  // Runs one step of the runtime (hosts may hook frame pacing in here).
  std::function<void()> step_hook;
  // At most this many steps run (--frames); a `wait` longer than what is left is cut short.
  std::optional<long long> max_steps;
  // Asked before every step and every line; once it says yes the run stops there, with no
  // further step or line (an interrupted program ends its run this way).
  std::function<bool()> stop_requested;
  bool stopped() const { return stopped_; }
  // The number of the line that ran last (0 before the first).
  int line_reached() const { return line_reached_; }

 private:
  // One step a line still has to make, after the input it injects first (if any), at a layout
  // point mapped when the step comes.
  struct PendingStep {
    std::optional<InputEvent::Type> input;
    double lx = 0, ly = 0;
    int key = 0;
    // A tap of `type`: the on-screen key of this character, found again when its press is
    // sent (the keys may have moved since the line began: the keyboard rises when a banner
    // comes in under the bar); its release goes where the press went.
    char letter = 0;
  };
  void step();
  bool stop_now();
  bool out_of_steps() const;
  // Runs the line at next_line_ up to its steps, which it queues; a status ends the script.
  std::optional<int> start_line(const ScriptLine& l);
  void queue_tap(double lx, double ly);
  // Finds the key of a `type` tap's press again, and puts its release there too.
  void find_key(PendingStep& press);
  void queue(InputEvent::Type type, double lx, double ly);

  Runtime& rt_;
  ScriptHooks hooks_;
  std::ostream& out_;
  std::ostream& err_;
  long long steps_ = 0;
  bool cut_short_ = false;  // a step was asked for beyond max_steps
  Script script_;
  std::size_t next_line_ = 0;
  const ScriptLine* line_ = nullptr;  // the line whose steps are pending
  std::vector<PendingStep> pending_;  // in order, from pending_at_
  std::size_t pending_at_ = 0;
  long long waits_left_ = 0;  // a `wait` line's steps, stopped by the app's end or the bound
  std::optional<int> status_;
  bool stopped_ = false;  // stop_requested said yes
  int line_reached_ = 0;
  bool pictures_checked_ = false;          // finish_pictures asked once the script ended
  std::map<std::string, int> shot_lines_;  // each picture's file -> the last line that took it
};

}  // namespace heartfill
