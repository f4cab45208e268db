// The libcurl functions the HTTP client calls, as one table of pointers. Internal to the SDL
// host; only the HTTP client uses it.
//
// Where the table comes from is a build choice (HEARTFILL_CURL_DLOPEN): opened at run time with
// dlopen, so that the program starts without loading libcurl and the two dozen libraries it
// pulls in (TLS, Kerberos, LDAP, SSH), or, where the library is linked (phones, other systems),
// filled from the linked symbols. Either way the client calls nothing of libcurl but through it.
//
// Contract: load() runs curl_global_init before anything else is called through the table, and
// unload() runs curl_global_cleanup last; between the two the table may be used from one thread
// at a time. load() blocks (it may open some 25 libraries), so it runs off the render thread.
#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>

namespace heartfill::sdl {

// The library load() opens when none is named: libcurl's soname, the one ABI the headers match.
inline constexpr const char* default_curl_library = "libcurl.so.4";

struct CurlApi {
  CURLcode (*global_init)(long flags) = nullptr;
  void (*global_cleanup)() = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...) = nullptr;
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...) = nullptr;
  CURLcode (*easy_pause)(CURL* easy, int bitmask) = nullptr;
  void (*easy_cleanup)(CURL* easy) = nullptr;
  const char* (*easy_strerror)(CURLcode code) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy) = nullptr;
  CURLMcode (*multi_perform)(CURLM* multi, int* running) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM* multi, int* left) = nullptr;
  CURLMcode (*multi_cleanup)(CURLM* multi) = nullptr;

  // Opens `library` (a dlopen build; a linked build takes its own symbols and ignores the name),
  // fills the table and runs curl_global_init. Nothing, with the reason in `error` (the
  // library's name and what the loader said), when the library or one of its functions is
  // missing or it does not start; then nothing stays loaded.
  static std::optional<CurlApi> load(const std::string& library, std::string& error);
  // curl_global_cleanup, then the library is closed; the table is empty afterwards.
  void unload();

 private:
  void* handle_ = nullptr;  // what dlopen returned; nullptr in a linked build
};

}  // namespace heartfill::sdl
