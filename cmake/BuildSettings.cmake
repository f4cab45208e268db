# Settings of the build: links, store ids, the promotion server and ad identifiers.
# Defaults are placeholders (marked as such) except the promotion server, which points at
# the loopback promotion server in tools/. They are compiled into one generated header;
# there is no configuration file at run time.
set(HF_ANDROID_PACKAGE "com.example.heartfill" CACHE STRING "Android package id (placeholder)")
set(HF_IOS_APP_ID "000000000" CACHE STRING "App Store numeric app id (placeholder)")
set(HF_IOS_DEVELOPER_NAME "example-developer" CACHE STRING "App Store developer name as the store spells it (placeholder)")
set(HF_IOS_DEVELOPER_ID "000000000" CACHE STRING "App Store numeric developer id (placeholder)")
set(HF_ANDROID_PUBLISHER "Example Publisher" CACHE STRING "Publisher name in the Play store (placeholder)")
set(HF_FACEBOOK_PAGE_IOS "https://www.facebook.com/example.heartfill.ios" CACHE STRING "Maker's social page, iOS (placeholder)")
set(HF_FACEBOOK_PAGE_OTHER "https://www.facebook.com/example.heartfill" CACHE STRING "Maker's social page, other systems (placeholder)")
set(HF_TWITTER_PAGE "https://twitter.com/example_heartfill" CACHE STRING "Maker's account (placeholder)")
set(HF_APP_STORE_WEB "https://apps.apple.com" CACHE STRING "App Store web address")
set(HF_PLAY_STORE_ROOT "https://play.google.com" CACHE STRING "Play store web root (no trailing /) for market:// links on a desktop")
set(HF_PROMO_BASE_URL "http://127.0.0.1:8765/app_promo/" CACHE STRING "Promotion server base address, path /app_promo/ (the loopback server in tools/: heartfill-promo --root assets/promo)")
set(HF_PROMO_IOS_STORE_WEB "https://apps.apple.com" CACHE STRING "iOS store web address for promoted apps' pages; /app/ and the id are appended (placeholder)")
set(HF_PROMO_ANDROID_STORE_WEB "https://play.google.com" CACHE STRING "Android store web address for promoted apps' pages; /store/apps/details?id= and the id are appended (placeholder)")
# The ad network: the app id and three ad units per system (GMA_init picks iOS's or the
# other systems'). The real values belong to the publisher's account at the network.
set(HF_ADS_ANDROID_APP_ID "placeholder-publisher~1000000000" CACHE STRING "Ad network app id, Android (placeholder: publisher id~app number)")
set(HF_ADS_ANDROID_INTERSTITIAL "placeholder-publisher/1000000001" CACHE STRING "Interstitial ad unit, Android (placeholder: publisher id/unit number)")
set(HF_ADS_ANDROID_BANNER "placeholder-publisher/1000000002" CACHE STRING "Banner ad unit, Android (placeholder: publisher id/unit number)")
set(HF_ADS_ANDROID_REWARDED "placeholder-publisher/1000000003" CACHE STRING "Rewarded-video ad unit, Android (placeholder: publisher id/unit number)")
set(HF_ADS_IOS_APP_ID "placeholder-publisher~2000000000" CACHE STRING "Ad network app id, iOS (placeholder: publisher id~app number)")
set(HF_ADS_IOS_INTERSTITIAL "placeholder-publisher/2000000001" CACHE STRING "Interstitial ad unit, iOS (placeholder: publisher id/unit number)")
set(HF_ADS_IOS_BANNER "placeholder-publisher/2000000002" CACHE STRING "Banner ad unit, iOS (placeholder: publisher id/unit number)")
set(HF_ADS_IOS_REWARDED "placeholder-publisher/2000000003" CACHE STRING "Rewarded-video ad unit, iOS (placeholder: publisher id/unit number)")
# The About panel: the app's name, its privacy policy, and where its licences are. The licences
# text is made at build time from the list of what the build carries (HF_LICENCE_LIST, in the
# form of assets/licences/desktop.txt): another build (the browser site, a phone) gives its own
# list, and the address at which it serves the text.
set(HF_APP_NAME "Heartfill" CACHE STRING "The app's name, as the About panel shows it")
set(HF_PRIVACY_POLICY_URL "https://example.com/heartfill/privacy-policy" CACHE STRING "The privacy policy's address (placeholder)")
set(HF_LICENCE_LIST "${CMAKE_SOURCE_DIR}/assets/licences/desktop.txt" CACHE FILEPATH "The libraries and fonts this build carries, whose licences it ships")
set(HF_LICENCES_URL "" CACHE STRING "The shipped licences' address; empty: the text this build makes, as a file:// address")
set(HEARTFILL_LICENCES_FILE "${CMAKE_BINARY_DIR}/licences.txt")
if(HF_LICENCES_URL STREQUAL "")
  set(HEARTFILL_LICENCES_URL "file://${HEARTFILL_LICENCES_FILE}")
else()
  set(HEARTFILL_LICENCES_URL "${HF_LICENCES_URL}")
endif()
# Made at build time by tools/font_places on a desktop; the browser bundles its fonts.
if(EMSCRIPTEN)
  set(HEARTFILL_FONT_PLACES_FILE "")
else()
  set(HEARTFILL_FONT_PLACES_FILE "${CMAKE_BINARY_DIR}/font_places.txt")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.hpp.in ${CMAKE_BINARY_DIR}/generated/build_settings.hpp @ONLY)
