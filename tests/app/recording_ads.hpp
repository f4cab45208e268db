// An ads extension for tests: statuses the test sets, and every call kept in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ads_extension.hpp"

namespace heartfill::testing {

// Loads and shows only append an entry to calls and change no status, so a test moves an ad to its
// next state by assigning interstitial or rewarded itself.
struct RecordingAds : AdsExtension {
  std::string interstitial = "Not loaded";
  std::string rewarded = "Not loaded";
  std::vector<std::string> calls;  // "load_interstitial", "show_rewarded", ...
  // Empty until the first move_banner, then the latest position only; the entry in calls carries
  // no coordinates.
  std::optional<std::pair<double, double>> banner_at;

  void initialise(const std::string& unit, const std::string& app) override {
    calls.push_back("initialise " + unit + " " + app);
  }
  void add_banner(const std::string& unit, int code) override {
    calls.push_back("add_banner " + unit + " " + std::to_string(code));
  }
  void move_banner(double x, double y) override {
    banner_at = std::make_pair(x, y);
    calls.push_back("move_banner");
  }
  void load_interstitial() override { calls.push_back("load_interstitial"); }
  void show_interstitial() override { calls.push_back("show_interstitial"); }
  // Status queries leave no entry in calls, so polling does not disturb its order.
  std::string interstitial_status() override { return interstitial; }
  void load_rewarded(const std::string& unit) override { calls.push_back("load_rewarded " + unit); }
  void show_rewarded() override { calls.push_back("show_rewarded"); }
  std::string rewarded_status() override { return rewarded; }

  // Compares whole entries, arguments included: after load_rewarded("u1"), count("load_rewarded
  // u1") is 1 but count("load_rewarded") is 0.
  int count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls)
      if (c == call) ++n;
    return n;
  }
};

}  // namespace heartfill::testing
