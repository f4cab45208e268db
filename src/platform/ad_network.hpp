// The ads seam of every host: the ad network a host runs, made by the maker its options give.
// The app talks to it as the AdsExtension (ads_extension.hpp); the host core (host_core.hpp)
// also calls the host's side below, in the frame's order. An adapter over a phone's ad SDK
// derives from AdNetwork and keeps the host's side empty (the SDK shows its banner and adverts
// itself); the desktop test ad network (platform/test_ads, linked only by desktop programs and
// the tests) uses all of it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads_extension.hpp"
#include "platform/async.hpp"
#include "platform/canvas.hpp"
#include "platform/types.hpp"

namespace heartfill {

class ModalPanels;
class Runtime;

class AdNetwork : public AdsExtension {
 public:
  // Before each frame's input is routed and before its overlay is drawn: opens the modal
  // panels of what the network has begun to show (a shown advert takes the input over).
  virtual void open_panels(ModalPanels& /*panels*/) {}
  // Once a frame, after the input: the network's own time passes (loads, a video's count).
  virtual void step() {}
  // Drawn over the app's frame and under the modal panels, in layout units (display pixels
  // come through the runtime's window mapping): the network's banner.
  virtual void draw_over(const Runtime& /*rt*/, TextMetrics& /*metrics*/,
                         std::vector<DrawCmd>& /*out*/) const {}
};

// What a host lends the ad network it makes.
struct AdNetworkServices {
  // Queues an ads record for the frame's async phase (AsyncKind::ads).
  std::function<void(AsyncRecord)> post;
  // The display's size in pixels, asked when the network needs it.
  std::function<Size()> display;
  // The host's log, for the network's own lines.
  std::function<void(const std::string&)> log;
};

// Makes a host's ad network; hosts take one in their options. A host given none runs
// NoAdNetwork.
using AdNetworkMaker = std::function<std::unique_ptr<AdNetwork>(const AdNetworkServices&)>;

// No ad network at all: nothing loads, no status is "Ready", no event comes.
class NoAdNetwork : public AdNetwork {
 public:
  void initialise(const std::string&, const std::string&) override {}
  void add_banner(const std::string&, int) override {}
  void move_banner(double, double) override {}
  void load_interstitial() override {}
  void show_interstitial() override {}
  std::string interstitial_status() override { return "Not loaded"; }
  void load_rewarded(const std::string&) override {}
  void show_rewarded() override {}
  std::string rewarded_status() override { return "Not loaded"; }
  std::string mode_name() const override { return "absent"; }
};

}  // namespace heartfill
