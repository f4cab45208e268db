#include "ads/house_settings.hpp"

#include "build_settings.hpp"
#include "core/percent_encode.hpp"

namespace heartfill::ads {

HouseSettings house_settings(OsType os, const std::string& promo_override) {
  HouseSettings s;
  s.ios = os == OsType::ios;
  s.myID = s.ios ? std::string("id") + build::ios_app_id : std::string(build::android_package);
  s.promo_adress = promo_override.empty() ? std::string(build::promo_url) : promo_override;
  const std::string stem = s.ios ? "_house_iZOP" : "_house_aZOP";
  for (int n = 0; n < house_slots; ++n) {
    s.images[static_cast<std::size_t>(n)] = stem + std::to_string(n) + ".png";
    s.appids[static_cast<std::size_t>(n)] = stem + std::to_string(n) + ".php";
  }
  s.store_web = s.ios ? build::promo_ios_store_web : build::promo_android_store_web;
  return s;
}

std::optional<std::string> house_store_page(const HouseSettings& settings, std::string_view id) {
  if (settings.ios) {
    if (id == "." || id == "..") return std::nullopt;
    return settings.store_web + "/app/" + core::percent_encode(id);
  }
  return settings.store_web + "/store/apps/details?id=" + core::percent_encode(id);
}

}  // namespace heartfill::ads
