#include "platform/sdl/curl_api.hpp"

#if HEARTFILL_CURL_DLOPEN
#include <dlfcn.h>
#endif

#include <type_traits>

#if HEARTFILL_CURL_DLOPEN && defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only. The libraries opened here keep their thread-locals in dynamic TLS
// blocks, which the sanitizer runtime's __tls_get_addr interceptor (up to GCC 13) at times takes
// for a pre-2.25 glibc's layout by the block's address alone, so that the leak check at exit
// crashes after a test that passed. The leak check then leaves those blocks unscanned; options
// given in ASAN_OPTIONS still apply over this.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

namespace heartfill::sdl {

// Every function of the table, by the name after "curl_": the one list both builds fill from.
#define HEARTFILL_CURL_FUNCTIONS(X) \
  X(global_init)                    \
  X(global_cleanup)                 \
  X(easy_init)                      \
  X(easy_setopt)                    \
  X(easy_getinfo)                   \
  X(easy_pause)                     \
  X(easy_cleanup)                   \
  X(easy_strerror)                  \
  X(multi_init)                     \
  X(multi_add_handle)               \
  X(multi_remove_handle)            \
  X(multi_perform)                  \
  X(multi_info_read)                \
  X(multi_cleanup)

// The table's types are the headers' own declarations, in either build.
#define HEARTFILL_CURL_SAME_TYPE(name)                                           \
  static_assert(std::is_same_v<decltype(CurlApi::name), decltype(&curl_##name)>, \
                "CurlApi::" #name " is not the type of curl_" #name);
HEARTFILL_CURL_FUNCTIONS(HEARTFILL_CURL_SAME_TYPE)
#undef HEARTFILL_CURL_SAME_TYPE

std::optional<CurlApi> CurlApi::load([[maybe_unused]] const std::string& library,
                                     std::string& error) {
  CurlApi api;
#if HEARTFILL_CURL_DLOPEN
  // Every symbol bound now, on the loading thread, rather than at its first call in a frame.
  api.handle_ = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!api.handle_) {
    const char* why = dlerror();
    error = "cannot load " + library + ": " + (why ? why : "no reason given");
    return std::nullopt;
  }
  std::string missing;
#define HEARTFILL_CURL_TAKE(name)                                                    \
  if (missing.empty()) {                                                             \
    void* p = dlsym(api.handle_, "curl_" #name);                                     \
    if (p) {                                                                         \
      api.name = reinterpret_cast<decltype(api.name)>(p);                            \
    } else {                                                                         \
      const char* why = dlerror();                                                   \
      missing = std::string("curl_" #name) + " (" + (why ? why : "not found") + ")"; \
    }                                                                                \
  }
  HEARTFILL_CURL_FUNCTIONS(HEARTFILL_CURL_TAKE)
#undef HEARTFILL_CURL_TAKE
  if (!missing.empty()) {
    error = library + " lacks " + missing;
    dlclose(api.handle_);
    return std::nullopt;
  }
#else
#define HEARTFILL_CURL_LINKED(name) api.name = &curl_##name;
  HEARTFILL_CURL_FUNCTIONS(HEARTFILL_CURL_LINKED)
#undef HEARTFILL_CURL_LINKED
#endif
  if (const CURLcode code = api.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
    error = "libcurl did not start: " + std::string(api.easy_strerror(code));
#if HEARTFILL_CURL_DLOPEN
    dlclose(api.handle_);
#endif
    return std::nullopt;
  }
  return api;
}

void CurlApi::unload() {
  if (global_cleanup) global_cleanup();
#if HEARTFILL_CURL_DLOPEN
  if (handle_) dlclose(handle_);
#endif
  *this = CurlApi{};
}

#undef HEARTFILL_CURL_FUNCTIONS

}  // namespace heartfill::sdl
