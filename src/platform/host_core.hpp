// The host core: what every Host shares, so that a host supplies only what differs (its clock,
// window, text, storage, network and drawing). It owns the modal panels, the input that scripts
// and tests inject, the async queue, the handle counter and the ad network, and it runs the
// frame's common order.
//
// pump(rt), once a frame, in this order:
//   1. begin_frame(rt)                the host's clock moves on
//   2. ad network: open_panels        a shown advert opens its panel before input meets it
//   3. injected input, through route()
//   4. poll_system(rt)                the system's input, through route(); the host's finished
//                                     work (network, decoders, storage) through post()
//   5. ad network: step
//   6. the shown panel's step
//   7. the async queue, in arrival order, into Runtime::post_async
// overlay(view) is what a host draws over the app's frame list: the ad network's layer (its
// banner), then the shown modal panel.
//
// A new host plugs in by deriving from HostCore and:
//   - handing its options' ad network maker to use_ad_network() once its display size is known
//     (none given: NoAdNetwork);
//   - overriding begin_frame() and poll_system() where it has a clock to advance or system
//     input and results to bring in (all input goes through route(), every result through
//     post(), every request's id comes from next_handle());
//   - in present(), drawing the list and then overlay(list.transform.view) over it;
//   - implementing the rest of Host (clock, sizes, storage, metrics, log, HTTP, pictures,
//     links, the end, screenshots).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ad_network.hpp"
#include "platform/host.hpp"

namespace heartfill {

class HostCore : public Host {
 public:
  HostCore();
  ~HostCore() override;

  // --- Host: the shared part ---
  void pump(Runtime& rt) final;
  void inject(const InputEvent& event) final { input_.push_back(event); }
  ModalPanels& panels() final { return panels_; }
  int ask_question(const std::string& text) override;
  AdsExtension& ads() override { return *ad_network_; }

 protected:
  // The ad network the host runs from now on, made over this host's services; an empty maker
  // leaves NoAdNetwork.
  void use_ad_network(const AdNetworkMaker& make);

  // Step 1 of pump: the host's clock, whatever it keeps per frame.
  virtual void begin_frame(Runtime& /*rt*/) {}
  // Step 4 of pump: the system's input and the host's finished work.
  virtual void poll_system(Runtime& /*rt*/) {}

  // One input event into the one input path (modal_panels.hpp).
  void route(Runtime& rt, const InputEvent& event) { panels_.route(rt, event); }
  // Queues a record for step 7 of the next pump (or this one's, if it has not come yet).
  void post(AsyncKind kind, AsyncRecord record) { async_.emplace_back(kind, std::move(record)); }
  int next_handle() { return next_handle_++; }
  // What the host draws over the app's frame, in layout units of `view` (the list's view).
  std::vector<DrawCmd> overlay(const Rect& view);
  // The runtime of the last pump, or nullptr before the first.
  Runtime* pumped_runtime() const { return rt_; }

 private:
  ModalPanels panels_{
      [this](AsyncKind kind, AsyncRecord record) { post(kind, std::move(record)); }};
  std::deque<InputEvent> input_;
  std::deque<std::pair<AsyncKind, AsyncRecord>> async_;
  int next_handle_ = 1;
  std::unique_ptr<AdNetwork> ad_network_;
  Runtime* rt_ = nullptr;
};

}  // namespace heartfill
