// The still trace: the standing time per key and the short stops of a quiet bot on foot, and the chosen bot's
// "stillme" line. A stop counts only when it was short (0.3 s to under 3 s) and came after half a second of
// moving; the sums are never reset, while the current stop and the moving time are whenever the bot is not
// quiet on foot.
#include "bots/individual/moves/still_trace.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <vector>

#include "bots/api/views.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {

namespace {

// Looks at inputs 0 and 3 only. Either sign counts as a push, while -0.0 equals zero and does not.
bool pushes(std::span<const sim::ControlInput> inputs) {
  return std::any_of(inputs.begin(), inputs.end(), [](const sim::ControlInput& in) {
    return (in.input == 0 || in.input == 3) && !(in.value == 0.0f);  // a NaN value pushes
  });
}

// The shortest text that reads back to the same 32-bit float, always with a decimal point.
void append_float(std::string& out, float v) {
  if (std::isnan(v)) {
    out += "NaN";
    return;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "inf" : "-inf";
    return;
  }
  const std::string text = fmt::format("{}", v);
  out += text;
  // A whole number gets its point here, 3 becoming 3.0; a text with an exponent, such as 1e+20, is
  // left as it is.
  if (text.find_first_of(".e") == std::string::npos) out += ".0";
}

float tenth(float v) { return std::round(v * 10.0f) / 10.0f; }

void append_point(std::string& out, float x, float y, float z) {
  out += '[';
  append_float(out, tenth(x));
  out += ", ";
  append_float(out, tenth(y));
  out += ", ";
  append_float(out, tenth(z));
  out += ']';
}

// The distance cut towards zero, saturated to the largest i32, 0 for NaN.
int64_t whole_metres(float d) {
  // NaN has to be tested first: it fails every comparison, so the next line would turn it into the
  // largest value. Both limits are checked before the cast, which is undefined for a float out of
  // range.
  if (std::isnan(d)) return 0;
  if (!(d < 2147483647.0f)) return 2147483647;
  if (!(d > -2147483648.0f)) return -2147483648LL;
  return static_cast<int64_t>(std::trunc(d));
}

std::string way_text(const sim::BotView& view, std::span<const sim::ControlInput> inputs, const StillWay& way) {
  std::string out = "pos=";
  append_point(out, view.position.x, view.position.y, view.position.z);
  out += " point=";
  if (way.goal) {
    // The goal holds x and z only, so its second element is measured against the bot's z.
    const float d = std::hypot((*way.goal)[0] - view.position.x, (*way.goal)[1] - view.position.z);
    out += fmt::format("Some({})", whole_metres(d));
  } else {
    out += "None";
  }
  out += fmt::format(" path={} next=", way.ahead.size());
  if (way.ahead.empty()) {
    out += "None";
  } else {
    out += "Some(";
    append_point(out, way.ahead[0][0], way.ahead[0][1], way.ahead[0][2]);
    out += ')';
  }
  // A flight time already past is shown as 0.0 and not as a negative rest.
  out += fmt::format(" flight={:.1f} axes=[", std::max(way.flight_until - view.time, 0.0));
  for (size_t i = 0; i < inputs.size(); ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("({}, ", inputs[i].input);
    append_float(out, tenth(inputs[i].value));
    out += ')';
  }
  out += ']';
  return out;
}

}  // namespace

// Builds the key under which standing time and stops are summed. The suffix is added to idle keys
// only, so a bot that pushes without moving falls under one key per action and branch.
std::string still_key(std::string_view action, std::string_view branch, std::span<const sim::ControlInput> inputs,
                      std::string_view suffix) {
  if (pushes(inputs)) return fmt::format("{}/{}/pushing", action, branch);
  return fmt::format("{}/{}/idle{}", action, branch, suffix);
}

std::string still_line(const fire_trace::FireRecorder& recorder, const sim::BotView& view, std::string_view key,
                       std::span<const sim::ControlInput> inputs, const StillWay& way) {
  const float speed = std::hypot(view.velocity.x, view.velocity.z);
  return fmt::format("stillme seed={} p={} t={:.2f} speed={:.1f} key={} {} near={}\n", recorder.seed,
                     recorder.player, view.time, speed, key, way_text(view, inputs, way),
                     near_labels(view, sim::PlayerRow{recorder.player}, NEAR_LABELS_M));
}

std::string near_labels(const sim::BotView& view, sim::PlayerRow player, float radius) {
  if (view.sim == nullptr || !view.sim->players.contains(player)) return {};
  const std::optional<sim::ObjectRow> soldier = view.sim->players[player].soldier;
  if (!soldier) return {};
  std::vector<bot_api::PlayerLabel> labels;
  bot_api::player_labels(view, *soldier, view.position, radius, labels);
  // strong_order ranks NaN too, which a plain < would not do consistently, as a sort requires.
  // Labels at equal distance keep the order they were collected in.
  std::stable_sort(labels.begin(), labels.end(), [](const bot_api::PlayerLabel& a, const bot_api::PlayerLabel& b) {
    return std::strong_order(a.distance, b.distance) < 0;
  });
  std::string out;
  for (const bot_api::PlayerLabel& label : labels) {
    if (!out.empty()) out += ',';
    out += fmt::format("{}@{:.1f}", bot_api::label_text(label), label.distance);
  }
  return out;
}

// Adds each slow tick to its key's standing time and judges a stop on the first tick the bot moves
// again. After 0.8 s of moving, a stop from 10.0 to 11.2 s lasted 1.2 s and is counted once, under
// the key it began with.
void still_trace(fire_trace::FireRecorder& recorder, const sim::BotView& view, std::string_view action,
                 std::span<const sim::ControlInput> inputs, std::string_view suffix, const StillWay& way,
                 std::optional<uint64_t> bots_me) {
  if (view.seat || !recorder.quiet || !recorder.started) {
    recorder.current_stop.reset();
    recorder.moving = 0;
    return;
  }
  const double dt = view.dt;
  recorder.quiet_s += dt;
  const float speed = std::hypot(view.velocity.x, view.velocity.z);
  std::string key = still_key(action, recorder.branch, inputs, suffix);
  // Has to come before the key is moved into the current stop below.
  if (bots_me && *bots_me == recorder.player) fire_trace::write_line(still_line(recorder, view, key, inputs, way));
  if (speed < STILL_SPEED) {
    recorder.still[key] += dt;
    if (!recorder.current_stop) {
      // The moving time before the stop is saved in it and then starts again from zero. Two stops
      // with only 0.3 s of moving between them therefore never both count.
      recorder.current_stop =
          fire_trace::CurrentStop{.key = std::move(key), .start = view.time, .moved_before = recorder.moving};
      recorder.moving = 0;
    }
    return;
  }
  std::optional<fire_trace::CurrentStop> stop = std::move(recorder.current_stop);
  // Moving from an optional leaves it holding a value, so without this reset the stop would be
  // judged again on the next moving tick.
  recorder.current_stop.reset();
  if (stop && stop->moved_before >= STOP_AFTER_MOVING_S) {
    const double lasted = view.time - stop->start;
    if (lasted >= STOP_MIN_S && lasted < STOP_MAX_S) recorder.stops[stop->key] += 1;
  }
  recorder.moving += dt;
}

}  // namespace moves
