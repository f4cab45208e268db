// Names of parameterised test cases from their descriptions.
#pragma once

#include <cctype>
#include <string>

namespace heartfill::test {

// A description as a test name: letters and digits kept, everything else an underscore.
inline std::string case_name(const char* description) {
  std::string name;
  for (const char* p = description; *p != 0; ++p) {
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  }
  return name;
}

}  // namespace heartfill::test
