// o_licences_link: the About panel's link to the licences the app ships (made at build time
// from the copyright files of what the build carries), at an address the build sets.
#pragma once

#include "ui/about_link.hpp"

namespace heartfill {

class o_licences_link : public o_about_link {
 public:
  HF_KIND(o_licences_link, o_about_link)

  void on_create() override;

 protected:
  std::string address() const override;
};

}  // namespace heartfill
