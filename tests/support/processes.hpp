// Programs the tests run as processes of their own: the app (HEARTFILL_BINARY) and, where a
// test defines HEARTFILL_PROMO, the loopback promotion server.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace heartfill::testing {

// Starts the app with `args`, its standard output going to `out_file` and, when `err_file` is
// given, its standard error to that file. Returns its process id, or -1 when it could not be
// started.
inline pid_t spawn_program(const std::vector<std::string>& args,
                           const std::filesystem::path& out_file,
                           const std::filesystem::path& err_file = {}) {
  std::vector<std::string> argv = {HEARTFILL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!err_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t pid = 0;
  const int started = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

// Runs the app with `args`, its standard output going to `out_file`. Returns the exit status,
// or -1 when it could not be started or did not exit normally.
inline int run_program(const std::vector<std::string>& args,
                       const std::filesystem::path& out_file) {
  const pid_t pid = spawn_program(args, out_file);
  if (pid < 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

#ifdef HEARTFILL_PROMO
// heartfill-promo over `root`, started with --port 0 and stopped with the object. Its first
// line, read before the constructor returns, is its base address: it listens by then.
class PromoServer {
 public:
  explicit PromoServer(const std::filesystem::path& root) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      const int null_fd = ::open("/dev/null", O_WRONLY);
      ::dup2(null_fd, STDERR_FILENO);
      const std::string root_s = root.string();
      ::execl(HEARTFILL_PROMO, HEARTFILL_PROMO, "--root", root_s.c_str(), "--port", "0",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') base_ += c;
    ::close(fds[0]);
  }
  ~PromoServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PromoServer(const PromoServer&) = delete;
  PromoServer& operator=(const PromoServer&) = delete;

  // The first line: "http://127.0.0.1:PORT/app_promo/".
  const std::string& base() const { return base_; }
  int port() const {
    const auto colon = base_.rfind(':');
    return colon == std::string::npos ? -1 : std::atoi(base_.c_str() + colon + 1);
  }

 private:
  pid_t pid_ = -1;
  std::string base_;
};
#endif

}  // namespace heartfill::testing
