// The house advert's settings for one system, fixed when an overlay is created, and the store
// page address of a promoted app. iOS has its own values; every other system takes Android's.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.hpp"

namespace heartfill::ads {

inline constexpr int house_slots = 12;

struct HouseSettings {
  bool ios = false;
  std::string myID;          // this app's own store id, in the form the server's ids take
  std::string promo_adress;  // the promotion server's base address; file names are appended
  std::array<std::string, house_slots> images;  // per slot, the picture's file name
  std::array<std::string, house_slots> appids;  // per slot, the id's file name
  std::string store_web;                        // the store's web address for app pages
};

// The build's settings for `os`; a non-empty `promo_override` (--promo) replaces the server's
// address.
HouseSettings house_settings(OsType os, const std::string& promo_override);

// The store page of the app with store id `id`, as received from the promotion server. The id
// is outside text: it is percent-encoded, as the query value "id" on Android and as the last
// path segment on iOS, so that it can change neither the host nor the path and add no
// parameter; the address always starts with the store's web address. Nothing when the id
// cannot stand as a path segment ("." or ".." would climb the store's path on iOS).
std::optional<std::string> house_store_page(const HouseSettings& settings, std::string_view id);

}  // namespace heartfill::ads
