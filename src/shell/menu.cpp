#include "shell/menu.hpp"

#include <cmath>

#include "platform/canvas.hpp"
#include "platform/runtime.hpp"
#include "shell/rate_checker.hpp"
#include "shell/shell_layout.hpp"
#include "state/globals.hpp"
#include "ui/dialog_window.hpp"

namespace heartfill {

void VOKo_menu::on_create() {
  rt().create<VOKo_rate_checker>(x, y, shell_layout::rate_checker_depth);
  depth = shell_layout::menu_depth;
}

void VOKo_menu::on_key(int code) {
  // With the dialog panel open the back key closes the panel only: ending the app for a key
  // meant to close a panel would lose the user's screen. Keys reach elements in creation order
  // and the menu is the room's first, so a panel closing on this key is still open here.
  if (code == key_back && !rt().exists<VOKo_dialog_window>()) rt().host().end_app();
}

void VOKo_menu::on_draw(Canvas& canvas) {
  const Globals& g = globals(rt());
  // The art is 640 x 1024 with its origin at its top-left corner; stretched like this it covers
  // the visible bounds exactly.
  canvas.sprite(rt().sprite("background5"), 0, g.bLeftX, g.bUpY,
                (g.bRightX - g.bLeftX) / shell_layout::background_width,
                (g.bDownY - g.bUpY) / shell_layout::background_height, image_angle, c_white,
                image_alpha);
  // The decoration (hearts, soft circles) would squash if stretched with the backdrop, so it is
  // drawn at one scale in tiles over the visible bounds, starting from the layout itself;
  // every other column is mirrored so that the repetition does not show.
  const SpriteId decor = rt().sprite("s_backdrop_decor");
  const double tw = shell_layout::decor_tile_width;
  const double th = shell_layout::decor_tile_height;
  for (double row = std::floor(g.bUpY / th); row * th < g.bDownY; ++row) {
    for (double col = std::floor(g.bLeftX / tw); col * tw < g.bRightX; ++col) {
      const bool mirrored = std::fmod(std::fabs(col), 2) == 1;
      canvas.sprite(decor, 0, mirrored ? (col + 1) * tw : col * tw, row * th, mirrored ? -1 : 1, 1,
                    0, c_white, image_alpha);
    }
  }
}

}  // namespace heartfill
