/*
 * Passes the modal panel's input and drawing on to the network, which holds the advert's state,
 * and closes the panel once the network shows nothing. sync_advert_panel opens a panel when an
 * advert shows without one.
 */
#include "platform/test_ads/advert_panel.hpp"

#include <memory>

namespace heartfill {

// Checked on each step as well as after input, since the network can end an advert by itself.
void AdvertPanel::end_when_gone() {
  if (!network_.panel_open()) close();
}

void AdvertPanel::step(PanelContext& /*ctx*/) {
  end_when_gone();
}

void AdvertPanel::press(PanelContext& ctx, double lx, double ly) {
  network_.press(lx, ly, ctx.view);
}

void AdvertPanel::release(PanelContext& ctx, double lx, double ly) {
  network_.release(lx, ly, ctx.view);
  end_when_gone();
}

void AdvertPanel::back(PanelContext& /*ctx*/) {
  network_.close();
  end_when_gone();
}

void AdvertPanel::draw(PanelContext& ctx, std::vector<DrawCmd>& out) const {
  for (DrawCmd& c : network_.draw_panel(ctx.view, ctx.metrics)) out.push_back(std::move(c));
}

std::optional<LayoutPoint> AdvertPanel::button(PanelContext& ctx, std::string_view name) const {
  if (name != "close") return std::nullopt;
  const auto r = network_.close_button(ctx.view);
  if (!r) return std::nullopt;
  return LayoutPoint{r->x + r->w / 2, r->y + r->h / 2};
}

void sync_advert_panel(ModalPanels& panels, TestAdNetwork& network) {
  if (!network.panel_open()) return;
  // A closed panel still in the list does not count, so a new advert gets its own.
  for (ModalPanel* p : panels.open_panels())
    if (dynamic_cast<AdvertPanel*>(p) && !p->closed()) return;
  panels.open(std::make_unique<AdvertPanel>(network));
}

}  // namespace heartfill
