/*
 * Appends log lines to a file through one shared record. Opening stores that record only on
 * success; the sink writes and flushes line by line, and the first failed write sets a flag that
 * silences later ones.
 */
#include "app/program_log.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

namespace heartfill {

struct ProgramLog::File {
  std::string path;
  std::ofstream out;
  bool failed = false;
};

bool ProgramLog::open(const std::string& path, std::string& why) {
  auto file = std::make_shared<File>();
  file->path = path;
  // Cleared first, so that a nonzero value afterwards stems from this attempt.
  errno = 0;
  file->out.open(path, std::ios::app);
  if (!file->out) {
    why = errno ? std::strerror(errno) : "it cannot be opened";
    return false;
  }
  file_ = std::move(file);
  return true;
}

std::function<void(const std::string&)> ProgramLog::sink() const {
  if (!file_) return {};
  // The closure shares ownership, so the file outlives this ProgramLog if need be.
  return [file = file_](const std::string& line) {
    if (file->failed) return;
    errno = 0;
    file->out << line << "\n";
    file->out.flush();
    if (!file->out) {
      file->failed = true;
      const int error = errno;
      std::cerr << "heartfill: cannot write the log file " << file->path << ": "
                << (error ? std::strerror(error) : "a write failed")
                << "; its lines from here on are lost\n";
    }
  };
}

bool ProgramLog::failed() const {
  return file_ && file_->failed;
}

}  // namespace heartfill
