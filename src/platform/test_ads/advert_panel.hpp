// A shown advert of the test ad network as a modal panel: the network keeps the advert's state
// and its countdown; this panel gives it the panel's input and draws it over the app. It takes
// every key, and the back key is its close button. It ends when the network no longer shows
// the advert (closed by its button, the back key, or the network itself).
#pragma once

#include "platform/modal_panels.hpp"
#include "platform/test_ads/test_ad_network.hpp"

namespace heartfill {

class AdvertPanel : public ModalPanel {
 public:
  explicit AdvertPanel(TestAdNetwork& network) : network_(network) {}

  std::string_view kind() const override { return kind_; }
  void step(PanelContext& ctx) override;
  void press(PanelContext& ctx, double lx, double ly) override;
  void release(PanelContext& ctx, double lx, double ly) override;
  void back(PanelContext& ctx) override;
  bool key(PanelContext& /*ctx*/, int /*code*/) override { return true; }
  void draw(PanelContext& ctx, std::vector<DrawCmd>& out) const override;
  // "close".
  std::optional<LayoutPoint> button(PanelContext& ctx, std::string_view name) const override;

 private:
  void end_when_gone();

  TestAdNetwork& network_;
  std::string kind_ = network_.showing();
};

// Opens an AdvertPanel when the network has begun to show an advert and none is open for it.
// The network's open_panels, which the host core calls before it routes input and draws.
void sync_advert_panel(ModalPanels& panels, TestAdNetwork& network);

}  // namespace heartfill
