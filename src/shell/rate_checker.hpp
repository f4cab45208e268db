// VOKo_rate_checker: the rate prompt's trigger. The main screen's background creates one each
// time the main screen begins; its creation counts that start on VOKo_rate_init, which may ask
// the rate question. It does nothing afterwards.
#pragma once

#include "platform/element.hpp"

namespace heartfill {

class VOKo_rate_checker : public Element {
 public:
  HF_KIND(VOKo_rate_checker, Element)

  void on_create() override;
  void on_draw(Canvas& /*canvas*/) override {}
};

}  // namespace heartfill
