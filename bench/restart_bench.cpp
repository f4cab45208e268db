// heartfill_restarts: the app started again and again in one process, as the monkey's runs
// restart it: each start a fresh off-screen SDL host and runtime over one storage folder, run
// past the main screen's opening and the house advert's request, then taken down. The resident
// memory is read after every start once the warm-up is over; the figure is the median over the
// first `window` of them against the median over the last `window`, so that the pictures a
// start happens to hold when it is read do not decide it. Prints one line for heartfill_frames:
// the starts measured, then the two medians in MB.
//
// heartfill_restarts STARTS PROMO_URL
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "build_settings.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/test_ads/test_ad_network.hpp"
#include "state/globals.hpp"

namespace {

using namespace heartfill;

// Starts before the first figure: what the first few take once (libraries' own caches, the
// allocator's arenas) is not a start's leftover.
constexpr int warm_up = 10;
// Starts whose readings make each median.
constexpr std::size_t window = 50;
// Steps a start runs: past the main screen's opening (step 5) and the house advert's request,
// whose refused connection is delivered 12 steps after it.
constexpr int steps_a_start = 40;

// Resident memory now, in MB.
double resident_mb() {
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// One start of the app to `steps_a_start` steps; false (said on standard error) when it could
// not start.
bool start_once(const std::string& promo, const std::string& storage, std::uint64_t seed) {
  SdlHostOptions o;
  o.offscreen = true;
  o.display = Size{720, 1280};
  o.ads = test_ad_network(AdsMode::test);
  o.storage_dir = storage;
  o.assets_dir = build::assets_dir;
  o.store_root = build::play_store_root;
  o.shipped_files = {build::licences_file};
  o.log = [](const std::string&) {};
  std::string error;
  std::unique_ptr<SdlHost> host = SdlHost::create(o, error);
  if (!host) {
    std::fprintf(stderr, "heartfill_restarts: the host did not start: %s\n", error.c_str());
    return false;
  }
  auto rt = std::make_unique<Runtime>(*host, load_sprites(build::assets_dir), make_rooms(),
                                      make_app_state());
  host->attach(*rt);
  globals(*rt).promo_adress_override = promo;
  rt->seed(seed);
  globals(*rt).seed = seed;
  rt->start();
  for (int i = 0; i < steps_a_start && !rt->ended(); ++i) rt->step();
  rt.reset();  // before the host it refers to
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int starts = argc == 3 ? std::atoi(argv[1]) : 0;
  if (starts < warm_up + 2 * static_cast<int>(window)) {
    std::fprintf(stderr, "usage: heartfill_restarts STARTS PROMO_URL (STARTS at least %zu)\n",
                 warm_up + 2 * window);
    return 2;
  }
  const std::string promo = argv[2];
  namespace fs = std::filesystem;
  const fs::path storage =
      fs::temp_directory_path() / ("heartfill-restarts-" + std::to_string(::getpid()));
  fs::remove_all(storage);
  fs::create_directories(storage);
  std::vector<double> resident;
  for (int i = 0; i < starts; ++i) {
    if (!start_once(promo, storage.string(), static_cast<std::uint64_t>(i + 1))) return 1;
    if (i >= warm_up) resident.push_back(resident_mb());
  }
  fs::remove_all(storage);
  const std::vector<double> first(resident.begin(), resident.begin() + window);
  const std::vector<double> last(resident.end() - window, resident.end());
  std::printf("%zu %.2f %.2f\n", resident.size(), median(first), median(last));
  return 0;
}
