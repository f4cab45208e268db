// HTTP requests on libcurl's multi interface, polled once a frame: no call of the render thread
// blocks. Internal to the SDL host.
//
// libcurl is reached through a CurlApi table that a loader thread of the client's own fills
// once a request waits for it and the host lets it (load_if_asked; the SDL host does once a
// frame has been drawn after the first request): opening the library and the two dozen it pulls
// in costs some 15 ms of CPU, which a run that never asks the network never spends, and which
// the main screen's first frame (its house advert asks as the room begins) does not share.
// The loader does nothing else and ends with it, and libcurl's global set-up, which is not
// thread-safe, runs on it alone. Requests made before the library is ready wait in the client
// and start at the first poll after it is; when it cannot be loaded, every request fails with
// the reason, which the log gets once.
//
//   library   event                       next
//   unopened  post / get                  unopened (the request waits)
//   unopened  load_if_asked, none waits   unopened
//   unopened  load_if_asked, one waits    loading  (the loader starts)
//   loading   post / get                  loading (the request waits)
//   loading   loaded, poll                ready   (the waiting requests start)
//   loading   not loaded, poll            failed  (the waiting requests fail; logged once)
//   ready     post / get                  ready   (the transfer starts)
//   failed    post / get                  failed  (the request fails at the next poll)
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_storage.hpp"

namespace heartfill::sdl {

// What a transfer may take; beyond any of these it is cut and reported as failed.
struct HttpLimits {
  long connect_ms = 10000;
  long total_ms = 30000;
  long low_speed_bytes = 16;    // a transfer slower than this per second ...
  long low_speed_seconds = 15;  // ... for this long is dropped
  long max_redirects = 3;
  std::size_t max_body = 1 << 20;  // bytes; a longer body fails the request
  // At most about this many bytes are taken in per poll (0: no limit); the transfer pauses until
  // the next poll, so that a fast server cannot make one frame copy megabytes.
  std::size_t bytes_per_poll = 0;
  // Once the body holds head_bytes (or ends shorter), check_head sees it and may refuse the
  // rest: a reason cuts the transfer at once.
  std::size_t head_bytes = 0;
  std::function<std::optional<std::string>(std::string_view head)> check_head;
};

// Why a reply longer than its cap failed, in every host's words.
inline std::string reply_too_long(std::size_t cap) {
  return "the reply is longer than " + std::to_string(cap) + " bytes";
}

struct HttpResult {
  int id = 0;
  bool ok = false;  // the transfer completed with a 2xx status and the body within its cap
  long http_status = 0;
  std::string body;
  std::string error;  // why it failed, for the log
};

struct HttpClientOptions {
  // The libcurl to open where it is opened at run time; empty: its soname. Ignored where the
  // library is linked.
  std::string library;
  // Tests: runs on the loader thread before the library is opened, so that a test can hold the
  // library back while it makes requests.
  std::function<void()> before_load;
};

class HttpClient {
 public:
  explicit HttpClient(LogSink log, HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a request (or queues it until the library is loaded); its result comes from a later
  // poll() with the same id. A request that cannot even start is reported by the next poll().
  void post(int id, const std::string& url, const std::string& body, const HttpLimits& limits);
  void get(int id, const std::string& url, const HttpLimits& limits);
  // Starts opening the library when a request waits for it and it is not opened yet; never
  // waits (where the library is linked, or there is none to open, nothing to do).
  void load_if_asked();
  // Moves the transfers on and returns the ones that ended; never waits for the library.
  std::vector<HttpResult> poll();
  // Requests not yet returned by poll(), the waiting ones included.
  std::size_t pending() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace heartfill::sdl
