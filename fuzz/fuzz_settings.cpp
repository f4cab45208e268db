// Fuzzes the settings reader: any file content decodes without a crash, and the values it gives
// are written and read back unchanged. Each input is tried twice: as a file's content and as
// the decoded settings line of a file (so that the mutations reach the field splitting and the
// number reading, which most raw inputs stop before as they are not Base64).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/base64.hpp"
#include "core/settings_codec.hpp"

namespace {

using heartfill::core::SettingsValues;

void check_round_trip(std::string_view file) {
  const SettingsValues once = heartfill::core::decode_settings(file, SettingsValues{});

  // Defaults of their own show any value that the written file fails to carry.
  const SettingsValues other_defaults{"other", 5, 5, 5, 5, 5, 5};
  const std::string written = heartfill::core::encode_settings(once);
  std::vector<std::string> problems;
  const SettingsValues twice = heartfill::core::decode_settings(written, other_defaults, &problems);
  if (!(twice == once) || !problems.empty()) {
    std::fprintf(stderr, "settings do not round-trip; written as %s\n", written.c_str());
    for (const std::string& p : problems) {
      std::fprintf(stderr, "  %s\n", p.c_str());
    }
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_round_trip(input);
  check_round_trip(heartfill::core::base64_encode(input));
  return 0;
}
