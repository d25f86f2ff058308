// Feeds arbitrary bytes, decoded as the settings scripts are, to the settings line parser, the server settings
// and the score script parser: no crash, and every factor stays within [0, 1].
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "base/unicode.h"
#include "sim/settings.h"
#include "sim/settings_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = base::utf8_lossy(std::span<const uint8_t>(data, size));
  for (const sim::SettingEntry& e : sim::parse_settings_lines(text)) {
    if (!base::is_valid_utf8(e.key) || !base::is_valid_utf8(e.value)) std::abort();
  }
  sim::ServerSettings s = sim::apply_server_settings({}, text);
  for (float f : {s.soldier_friendly_fire, s.vehicle_friendly_fire, s.soldier_friendly_fire_on_splash,
                  s.vehicle_friendly_fire_on_splash, s.kickback, s.kickback_on_splash}) {
    if (!(f >= 0.0f && f <= 1.0f)) {
      std::fprintf(stderr, "fuzz_settings: factor %f outside [0, 1]\n", static_cast<double>(f));
      std::abort();
    }
  }
  (void)sim::parse_score_settings(text);
  return 0;
}
