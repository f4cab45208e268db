// Which addresses the desktop host opens, and how store links of the app scheme become the
// store's web address. Addresses can come from outside the app (a promotion server names the
// promoted app), so only http, https and market addresses are opened at all, and the parts of a
// market link that end up in the web address are percent-encoded; a local file opens only when
// it is one the app ships itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace heartfill::sdl {

// Percent-encodes every byte except the unreserved characters A-Z a-z 0-9 - . _ ~.
std::string url_encode(std::string_view text);

// The address to open on a desktop for `url`, or nothing (with the reason in `why`):
//   http://... and https://...      as they are (no blanks or control characters allowed)
//   market://details?id=X           store_root + "/store/apps/details?id=" + X, percent-encoded
//   market://search?q=Y             store_root + "/store/search?q=" + Y, percent-encoded
//   file://PATH                     as it is, when PATH is exactly one of `shipped`
//   exactly one of `shipped`        as it is (a page the site serves beside the app)
//   anything else                   refused
// store_root is the store's web root without a trailing '/'. The two web forms are the ones the
// store documents: an app's page lies under /store/apps, a search (a publisher's apps with
// "pub:NAME") directly under /store.
std::optional<std::string> desktop_address(std::string_view url, std::string_view store_root,
                                           const std::vector<std::string>& shipped,
                                           std::string& why);

}  // namespace heartfill::sdl
