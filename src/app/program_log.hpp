// The program's debug log when it goes to a file (--log FILE, appended to). A line that cannot
// be written (a full disk, a device that takes nothing) is lost: the first loss is said on
// standard error at once, with the system's reason, and failed() then makes the program end
// with a non-zero status, so that a run whose log is incomplete never reports success.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace heartfill {

class ProgramLog {
 public:
  // Opens FILE for appending; false (with the reason) when it cannot be opened.
  bool open(const std::string& path, std::string& why);
  // Where the hosts send their (already escaped) lines; empty when no file was opened, so that
  // the lines go to standard error.
  std::function<void(const std::string&)> sink() const;
  // Whether a line could not be written.
  bool failed() const;
  // A run's exit status, made 1 when it was 0 and a line was lost.
  int status(int run_status) const { return run_status == 0 && failed() ? 1 : run_status; }

 private:
  struct File;
  std::shared_ptr<File> file_;
};

}  // namespace heartfill
