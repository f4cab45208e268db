// The browser's HttpClient: the page's fetch, read as a stream so that a reply is capped while
// it arrives (the transfer is cut as soon as it passes max_body, or as soon as its head is
// refused), and polled once a frame like the desktop's. Nothing needs loading. The limits the
// browser lets a page set are kept: the whole transfer's time, a stall's time (no bytes for
// low_speed_seconds), http and https only; the browser follows redirects itself.
#include "platform/sdl/http_client.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <string_view>

namespace {

// The transfers live in the page, keyed by their id; their states:
//   state     event                          next
//   running   reply headers, chunks          running  (bytes counted, cap checked)
//   running   end of body                    done     (ok, status)
//   running   over the cap, time, abort      done     (error kind and text)
//   done      taken or forgotten             (gone)
// Error kinds: 0 none, 1 longer than the cap, 2 the network or the browser refused.
EM_JS(void, hf_http_start,
      (int id, const char* method, const char* url, const char* body, int body_len, double max_body,
       double total_ms, double stall_ms),
      {
        const t = {done : false, status : 0, chunks : [], bytes : 0, kind : 0, error : ""};
        Module.hfHttp = Module.hfHttp || new Map();
        Module.hfHttp.set(id, t);
        const controller = new AbortController();
        t.abort = function(kind, why) {
          if (t.done) return;
          t.done = true;
          t.kind = kind;
          t.error = why;
          controller.abort();
        };
        let stall = 0;
        const restall = function() {
          clearTimeout(stall);
          stall = setTimeout(
              function() { t.abort(2, "the transfer stalled"); }, stall_ms);
        };
        const whole = setTimeout(
            function() { t.abort(2, "the transfer took too long"); }, total_ms);
        restall();
        const init = {
          method : UTF8ToString(method),
          signal : controller.signal,
          credentials : "omit"
        };
        if (body_len > 0) init.body = HEAPU8.slice(body, body + body_len);
        fetch(UTF8ToString(url), init)
            .then(async function(reply) {
              t.status = reply.status;
              const announced = Number(reply.headers.get("Content-Length"));
              if (announced > max_body) return t.abort(1, "");
              const reader = reply.body.getReader();
              for (;;) {
                const part = await reader.read();
                if (t.done) return;
                if (part.done) break;
                restall();
                t.bytes += part.value.length;
                if (t.bytes > max_body) return t.abort(1, "");
                t.chunks.push(part.value);
              }
              t.done = true;
            })
            .catch(function(e) { t.abort(2, String(e && e.message ? e.message : e)); })
            .finally(function() {
              clearTimeout(stall);
              clearTimeout(whole);
            });
      });

EM_JS(int, hf_http_done, (int id), { return Module.hfHttp.get(id).done ? 1 : 0; });
EM_JS(double, hf_http_bytes, (int id), { return Module.hfHttp.get(id).bytes; });
EM_JS(int, hf_http_status, (int id), { return Module.hfHttp.get(id).status; });
EM_JS(int, hf_http_error_kind, (int id), { return Module.hfHttp.get(id).kind; });
// The error text, in memory the caller frees.
EM_JS(char*, hf_http_error, (int id), {
  const s = Module.hfHttp.get(id).error;
  const n = lengthBytesUTF8(s) + 1;
  const p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
// Copies the first n bytes of the body received so far to out.
EM_JS(void, hf_http_copy, (int id, char* out, double n), {
  const t = Module.hfHttp.get(id);
  let at = 0;
  for (const c of t.chunks) {
    if (at >= n) break;
    const part = c.subarray(0, Math.min(c.length, n - at));
    HEAPU8.set(part, out + at);
    at += part.length;
  }
});
EM_JS(void, hf_http_forget, (int id), {
  const t = Module.hfHttp.get(id);
  if (t) t.abort(2, "");
  Module.hfHttp.delete(id);
});

bool web_address(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://");
}

}  // namespace

namespace heartfill::sdl {

namespace {

struct Transfer {
  std::size_t max_body = 0;
  std::size_t head_bytes = 0;
  std::function<std::optional<std::string>(std::string_view)> check_head;
  bool head_checked = false;
};

std::string body_of(int id, std::size_t n) {
  std::string body(n, '\0');
  if (n > 0) hf_http_copy(id, body.data(), static_cast<double>(n));
  return body;
}

}  // namespace

struct HttpClient::Impl {
  LogSink log;
  std::map<int, Transfer> running;
  std::vector<HttpResult> failed_to_start;

  void start(int id, const char* method, const std::string& url, const std::string& body,
             const HttpLimits& limits) {
    if (!web_address(url)) {
      failed_to_start.push_back({id, false, 0, {}, "the request could not start: " + url});
      return;
    }
    Transfer t;
    t.max_body = limits.max_body;
    t.head_bytes = limits.head_bytes;
    t.check_head = limits.check_head;
    running[id] = std::move(t);
    hf_http_start(id, method, url.c_str(), body.data(), static_cast<int>(body.size()),
                  static_cast<double>(limits.max_body), static_cast<double>(limits.total_ms),
                  static_cast<double>(limits.low_speed_seconds) * 1000.0);
  }
};

HttpClient::HttpClient(LogSink log, HttpClientOptions /*options*/)
    : impl_(std::make_unique<Impl>()) {
  impl_->log = std::move(log);
}

HttpClient::~HttpClient() {
  for (const auto& [id, t] : impl_->running) hf_http_forget(id);
}

void HttpClient::post(int id, const std::string& url, const std::string& body,
                      const HttpLimits& limits) {
  impl_->start(id, "POST", url, body, limits);
}

void HttpClient::get(int id, const std::string& url, const HttpLimits& limits) {
  impl_->start(id, "GET", url, {}, limits);
}

void HttpClient::load_if_asked() {}

std::vector<HttpResult> HttpClient::poll() {
  std::vector<HttpResult> done;
  done.swap(impl_->failed_to_start);
  for (auto it = impl_->running.begin(); it != impl_->running.end();) {
    const int id = it->first;
    Transfer& t = it->second;
    const auto bytes = static_cast<std::size_t>(hf_http_bytes(id));
    const bool finished = hf_http_done(id) != 0;
    HttpResult r;
    r.id = id;
    // The head is checked as soon as it has come, and a refused one cuts the transfer.
    if (!t.head_checked && t.check_head && bytes >= t.head_bytes) {
      t.head_checked = true;
      if (auto why = t.check_head(body_of(id, t.head_bytes))) {
        r.error = *why;
        r.http_status = hf_http_status(id);
        hf_http_forget(id);
        it = impl_->running.erase(it);
        done.push_back(std::move(r));
        continue;
      }
    }
    if (!finished) {
      ++it;
      continue;
    }
    r.http_status = hf_http_status(id);
    const int kind = hf_http_error_kind(id);
    if (kind == 1) {
      r.error = reply_too_long(t.max_body);
    } else if (kind != 0) {
      char* why = hf_http_error(id);
      r.error = why;
      std::free(why);
    } else {
      r.body = body_of(id, bytes);
      if (r.http_status < 200 || r.http_status > 299) {
        r.error = "HTTP status " + std::to_string(r.http_status);
      } else if (!t.head_checked && t.check_head) {
        // A body shorter than the head.
        if (auto why = t.check_head(r.body))
          r.error = *why;
        else
          r.ok = true;
      } else {
        r.ok = true;
      }
    }
    hf_http_forget(id);
    it = impl_->running.erase(it);
    done.push_back(std::move(r));
  }
  return done;
}

std::size_t HttpClient::pending() const {
  return impl_->running.size() + impl_->failed_to_start.size();
}

}  // namespace heartfill::sdl
