/*
 * Gives hosts their common frame step: input goes to the modal panels, while records posted by
 * panels, the ad network and the host's services gather in one queue that pump empties into the
 * runtime last.
 */
#include "platform/host_core.hpp"

#include "platform/runtime.hpp"

namespace heartfill {

HostCore::HostCore() : ad_network_(std::make_unique<NoAdNetwork>()) {}

HostCore::~HostCore() = default;

void HostCore::use_ad_network(const AdNetworkMaker& make) {
  std::unique_ptr<AdNetwork> network;
  if (make) {
    network = make(AdNetworkServices{[this](AsyncRecord r) { post(AsyncKind::ads, std::move(r)); },
                                     [this] { return display_size(); },
                                     [this](const std::string& line) { log(line); }});
  }
  // A maker that returns null also ends in NoAdNetwork, so pump, overlay and ads() can use
  // ad_network_ without a check.
  ad_network_ = network ? std::move(network) : std::make_unique<NoAdNetwork>();
}

void HostCore::pump(Runtime& rt) {
  rt_ = &rt;
  begin_frame(rt);
  ad_network_->open_panels(panels_);
  // Each event is popped before it is routed, so one injected by a handler joins the back and is
  // still routed in this pump.
  while (!input_.empty()) {
    const InputEvent event = input_.front();
    input_.pop_front();
    route(rt, event);
  }
  poll_system(rt);
  ad_network_->step();
  panels_.step(rt);
  while (!async_.empty()) {
    rt.post_async(async_.front().first, std::move(async_.front().second));
    async_.pop_front();
  }
}

int HostCore::ask_question(const std::string& text) {
  const int id = next_handle();
  panels_.ask_question(id, text);
  return id;
}

std::vector<DrawCmd> HostCore::overlay(const Rect& view) {
  std::vector<DrawCmd> out;
  ad_network_->open_panels(panels_);
  if (rt_) ad_network_->draw_over(*rt_, metrics(), out);
  for (DrawCmd& c : panels_.draw(view, metrics())) out.push_back(std::move(c));
  return out;
}

}  // namespace heartfill
