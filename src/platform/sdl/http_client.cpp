#include "platform/sdl/http_client.hpp"

#include <atomic>
#include <map>
#include <thread>

#include "platform/sdl/curl_api.hpp"

namespace heartfill::sdl {

namespace {

struct Transfer {
  int id = 0;
  const CurlApi* curl = nullptr;
  CURL* easy = nullptr;
  std::string body;
  std::size_t max_body = 0;
  std::size_t head_bytes = 0;
  std::function<std::optional<std::string>(std::string_view)> check_head;
  bool head_checked = false;
  std::string refused;  // why the transfer was cut, when it was
  std::size_t bytes_per_poll = 0;
  std::size_t taken_this_poll = 0;
  bool paused = false;
};

// Runs the head check once; false when it refuses the body.
bool head_passes(Transfer& t) {
  if (t.head_checked || !t.check_head) return true;
  t.head_checked = true;
  if (auto why = t.check_head(t.body)) {
    t.refused = *why;
    return false;
  }
  return true;
}

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // This poll's share is taken: the library keeps the data until the next poll resumes it.
  if (t->bytes_per_poll > 0 && t->taken_this_poll >= t->bytes_per_poll) {
    t->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  t->taken_this_poll += n;
  // The library's own size limit does not stop a transfer already running, so the cap is
  // enforced here: returning less than n aborts the transfer.
  if (t->body.size() + n > t->max_body) {
    t->refused = reply_too_long(t->max_body);
    return 0;
  }
  t->body.append(data, n);
  // An error page is no picture to judge: its status reports the failure.
  long status = 0;
  t->curl->easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 200 && status <= 299 && t->body.size() >= t->head_bytes && !head_passes(*t))
    return 0;
  return n;
}

// A request made while the library loads.
struct Waiting {
  int id = 0;
  std::string url;
  std::optional<std::string> post_body;
  HttpLimits limits;
};

enum class Library { loading, ready, failed };

}  // namespace

struct HttpClient::Impl {
  LogSink log;
  HttpClientOptions options;
  // The loader thread writes curl, multi and load_error, then publishes them with `library`;
  // from then on only the render thread touches them.
  std::atomic<Library> library{Library::loading};
  std::optional<CurlApi> curl;
  CURLM* multi = nullptr;
  std::string load_error;
  std::thread loader;
  bool load_failure_logged = false;
  std::vector<Waiting> waiting;
  std::map<CURL*, std::unique_ptr<Transfer>> running;
  std::vector<HttpResult> failed_to_start;

  void start_loader() {
    if (!loader.joinable()) loader = std::thread([this] { load(); });
  }

  // The loader thread's whole work.
  void load() {
    if (options.before_load) options.before_load();
    const std::string name = options.library.empty() ? default_curl_library : options.library;
    std::string error;
    curl = CurlApi::load(name, error);
    if (curl) {
      multi = curl->multi_init();
      if (!multi) {
        error = "libcurl (" + name + ") could not start a transfer set";
        curl->unload();
        curl.reset();
      }
    }
    load_error = error;
    library.store(curl ? Library::ready : Library::failed, std::memory_order_release);
  }

  // What the library's state means for the requests made so far: the waiting ones start once
  // it is ready, or fail once it is known not to load.
  void settle() {
    const Library now = library.load(std::memory_order_acquire);
    if (now == Library::loading) return;
    if (now == Library::failed && !load_failure_logged) {
      load_failure_logged = true;
      if (log) log("http: " + load_error + "; every request fails");
    }
    std::vector<Waiting> due = std::move(waiting);
    waiting.clear();
    for (Waiting& w : due) start(w.id, w.url, w.post_body ? &*w.post_body : nullptr, w.limits);
  }

  void request(int id, const std::string& url, const std::string* post_body,
               const HttpLimits& limits) {
    if (!loader.joinable() || library.load(std::memory_order_acquire) == Library::loading) {
      waiting.push_back({id, url, post_body ? std::optional(*post_body) : std::nullopt, limits});
      return;
    }
    start(id, url, post_body, limits);
  }

  void start(int id, const std::string& url, const std::string* post_body,
             const HttpLimits& limits) {
    if (!curl || !multi) {
      failed_to_start.push_back({id, false, 0, {}, "HTTP is not available: " + load_error});
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->curl = &*curl;
    t->max_body = limits.max_body;
    t->head_bytes = limits.head_bytes;
    t->check_head = limits.check_head;
    t->bytes_per_poll = limits.bytes_per_poll;
    CURL* e = curl->easy_init();
    if (!e) {
      failed_to_start.push_back({id, false, 0, {}, "the request could not start: " + url});
      return;
    }
    // Room for the longest body allowed, so that growing never copies what came before (the
    // memory is only touched as bytes arrive).
    t->body.reserve(limits.max_body);
    t->easy = e;
    const auto set = curl->easy_setopt;
    bool ok = set(e, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              set(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              set(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set(e, CURLOPT_FOLLOWLOCATION, 1L);
    set(e, CURLOPT_MAXREDIRS, limits.max_redirects);
    set(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_ms);
    set(e, CURLOPT_TIMEOUT_MS, limits.total_ms);
    set(e, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
    set(e, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
    set(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body));
    set(e, CURLOPT_NOSIGNAL, 1L);
    set(e, CURLOPT_WRITEFUNCTION, &on_data);
    set(e, CURLOPT_WRITEDATA, t.get());
    if (post_body) {
      set(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body->size()));
      set(e, CURLOPT_COPYPOSTFIELDS, post_body->c_str());
    }
    if (!ok || curl->multi_add_handle(multi, e) != CURLM_OK) {
      curl->easy_cleanup(e);
      failed_to_start.push_back({id, false, 0, {}, "the request could not start: " + url});
      return;
    }
    running[e] = std::move(t);
  }
};

HttpClient::HttpClient(LogSink log, HttpClientOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->log = std::move(log);
  impl_->options = std::move(options);
}

HttpClient::~HttpClient() {
  // A host closed while the library still loads waits for it here, then closes it.
  if (impl_->loader.joinable()) impl_->loader.join();
  if (!impl_->curl) return;
  for (auto& [easy, t] : impl_->running) {
    impl_->curl->multi_remove_handle(impl_->multi, easy);
    impl_->curl->easy_cleanup(easy);
  }
  impl_->curl->multi_cleanup(impl_->multi);
  impl_->curl->unload();
}

void HttpClient::post(int id, const std::string& url, const std::string& body,
                      const HttpLimits& limits) {
  impl_->request(id, url, &body, limits);
}

void HttpClient::get(int id, const std::string& url, const HttpLimits& limits) {
  impl_->request(id, url, nullptr, limits);
}

void HttpClient::load_if_asked() {
  if (!impl_->waiting.empty()) impl_->start_loader();
}

std::size_t HttpClient::pending() const {
  return impl_->waiting.size() + impl_->running.size() + impl_->failed_to_start.size();
}

std::vector<HttpResult> HttpClient::poll() {
  impl_->settle();
  std::vector<HttpResult> done = std::move(impl_->failed_to_start);
  impl_->failed_to_start.clear();
  if (!impl_->multi || impl_->running.empty()) return done;
  const CurlApi& curl = *impl_->curl;
  // A new poll, a new share for every transfer; resuming a paused one may deliver its kept data
  // at once.
  for (auto& [easy, t] : impl_->running) {
    t->taken_this_poll = 0;
    if (t->paused) {
      t->paused = false;
      curl.easy_pause(easy, CURLPAUSE_CONT);
    }
  }
  int still = 0;
  curl.multi_perform(impl_->multi, &still);
  int left = 0;
  while (CURLMsg* msg = curl.multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* e = msg->easy_handle;
    auto it = impl_->running.find(e);
    if (it == impl_->running.end()) continue;
    Transfer& t = *it->second;
    HttpResult r;
    r.id = t.id;
    curl.easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.http_status);
    if (msg->data.result != CURLE_OK) {
      // A length announced beyond the cap ends the transfer before its body (the cap is
      // passed to the library too); the reason is the same.
      if (msg->data.result == CURLE_FILESIZE_EXCEEDED) t.refused = reply_too_long(t.max_body);
      r.error = !t.refused.empty() ? t.refused : curl.easy_strerror(msg->data.result);
    } else if (r.http_status < 200 || r.http_status > 299) {
      r.error = "HTTP status " + std::to_string(r.http_status);
    } else if (!head_passes(t)) {
      r.error = t.refused;  // a body shorter than the head
    } else {
      r.ok = true;
    }
    r.body = std::move(t.body);
    curl.multi_remove_handle(impl_->multi, e);
    curl.easy_cleanup(e);
    impl_->running.erase(it);
    done.push_back(std::move(r));
  }
  return done;
}

}  // namespace heartfill::sdl
