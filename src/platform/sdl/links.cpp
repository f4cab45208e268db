/*
 * Turns an address into the one a desktop may open, or refuses it and fills in why.
 * desktop_address() tries the web schemes first, then market links, then the shipped documents;
 * the first scheme that matches settles the answer, except that a shipped entry is compared whole
 * before the file scheme is looked at. why is written on refusal only.
 */
#include "platform/sdl/links.hpp"

namespace heartfill::sdl {

namespace {

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool has_blank_or_control(std::string_view s) {
  // Read as unsigned, bytes from 0x80 up are not taken for control characters, so UTF-8 text
  // passes.
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7F) return true;
  return false;
}

}  // namespace

std::string url_encode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high four bits, then the low four: a blank, 0x20, becomes %20. A signed char could
      // give a negative index here.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> desktop_address(std::string_view url, std::string_view store_root,
                                           const std::vector<std::string>& shipped,
                                           std::string& why) {
  if (starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://")) {
    if (has_blank_or_control(url)) {
      why = "the address holds blanks or control characters";
      return std::nullopt;
    }
    return std::string(url);
  }
  if (starts_with_nocase(url, "market://")) {
    constexpr std::string_view details = "market://details?id=";
    constexpr std::string_view search = "market://search?q=";
    // Whatever follows the prefix is encoded as one value: an id of a&b becomes a%26b, so it
    // cannot start a second parameter.
    if (starts_with_nocase(url, details))
      return std::string(store_root) +
             "/store/apps/details?id=" + url_encode(url.substr(details.size()));
    if (starts_with_nocase(url, search))
      return std::string(store_root) + "/store/search?q=" + url_encode(url.substr(search.size()));
    why = "only market://details?id= and market://search?q= store links are known";
    return std::nullopt;
  }
  // A document the app ships: a local file's file:// address, or exactly the relative address
  // of a page the site serves beside the app (the browser opens it against the page).
  for (const std::string& own : shipped)
    if (url == own) return std::string(url);
  constexpr std::string_view file = "file://";
  if (starts_with_nocase(url, file)) {
    const std::string_view path = url.substr(file.size());
    for (const std::string& own : shipped)
      if (path == own) return std::string(url);
    why = "only the files the app ships open as file addresses";
    return std::nullopt;
  }
  why = "only http, https and market addresses are opened";
  return std::nullopt;
}

}  // namespace heartfill::sdl
