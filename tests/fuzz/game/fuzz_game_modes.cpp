// Runs arbitrary bytes as a level's mode script and sets up conquest, capture the flag and objective mode from
// what it made, then steps the conquest rules a few ticks with units on every control point. None may crash or
// hang; tickets never rise by bleeding and never fall below 0 from above it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/sim/one_script.h"
#include "game/modes/conquest_setup.h"
#include "game/modes/conquest_tick.h"
#include "game/modes/ctf_setup.h"
#include "game/modes/objective_setup.h"

namespace {

constexpr std::string_view PATH = "bf1942/levels/fuzz/conquest.con";

[[noreturn]] void fail(const char* what) { sim_fuzz::fail("fuzz_game_modes", what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > sim_fuzz::MAX_SCRIPT_BYTES) return 0;
  const con::TemplateRegistry registry = sim_fuzz::run_script(PATH, data, size);

  sim::ConquestState state = conquest::setup(registry);
  (void)ctf::setup(registry);
  (void)objective::setup(registry);

  std::vector<conquest::Unit> units;
  for (const sim::ControlPointState& p : state.control_points) {
    units.push_back({sim::Side::One, p.position});
    if (units.size() >= 64) break;
  }
  for (uint64_t t = 1; t <= 8; ++t) {
    const std::array<int32_t, 2> before = state.tickets_left;
    conquest::tick(state, t, 1.0f / 30, units);
    for (size_t i = 0; i < 2; ++i) {
      if (state.tickets_left[i] > before[i]) fail("tickets rose");
      if (before[i] >= 0 && state.tickets_left[i] < 0) fail("tickets below zero");
    }
  }
  return 0;
}
