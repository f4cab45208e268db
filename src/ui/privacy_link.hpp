// o_privacy_link: the About panel's link to the privacy policy, an address the build sets.
#pragma once

#include "ui/about_link.hpp"

namespace heartfill {

class o_privacy_link : public o_about_link {
 public:
  HF_KIND(o_privacy_link, o_about_link)

  void on_create() override;

 protected:
  std::string address() const override;
};

}  // namespace heartfill
