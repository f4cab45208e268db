// The browser's storage calls: emscripten's file system over IndexedDB (the page mounts it on
// the storage area and fills it from the database before the program starts). A write is
// lasting once the database holds it, so the folder's sync, the last step of an atomic write,
// also writes the file system back to the database. The database's own writes run after the
// call returns; one runs at a time, and a sync asked for meanwhile runs after it, so the last
// write always reaches the database. window.heartfillStorageBusy is true while one runs (tests
// wait for it before a reload).
#include "platform/sdl/storage_ops.hpp"

#include <emscripten.h>
#include <sys/stat.h>

namespace {

EM_JS(void, hf_storage_sync, (), {
  const s = (Module.hfSync = Module.hfSync || {running : false, again : false});
  if (s.running) {
    s.again = true;
    return;
  }
  const run = function() {
    s.running = true;
    s.again = false;
    window.heartfillStorageBusy = true;
    FS.syncfs(
        false, function(e) {
          if (e) console.error("storage: the database refused the write: " + e);
          if (s.again) return run();
          s.running = false;
          window.heartfillStorageBusy = false;
        });
  };
  run();
});

class IndexedDbOps : public heartfill::FileOps {
 public:
  int fsync(int fd) override {
    const int r = FileOps::fsync(fd);
    struct stat info;
    if (r == 0 && FileOps::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) hf_storage_sync();
    return r;
  }
};

}  // namespace

namespace heartfill::sdl {

std::shared_ptr<FileOps> host_file_ops() {
  return std::make_shared<IndexedDbOps>();
}

}  // namespace heartfill::sdl
