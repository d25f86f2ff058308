// corvalisk-server: reads its command line, loads the level, builds the game, applies the mod's settings and the
// options over them, binds its UDP port and runs the fixed-rate loop until its run time is over. Exit codes: 0 at
// the end of the run, 2 after the usage text, 101 for every stop of the start-up.
#include <cstdio>
#include <algorithm>
#include <iostream>
#include <tuple>
#include <string>
#include <vector>

#include "base/system.h"
#include "base/unicode.h"
#include "bots/attach/attach.h"
#include "fmt/core.h"
#include "server/endpoint.h"
#include "server/options.h"
#include "sim/level.h"
#include "sim/settings.h"

namespace {

constexpr int EXIT_STOP = 101;

// Adds the newline itself, so messages come without one, and hands back the exit code so that a
// failing check can report and leave run in a single return statement.
int stop(const std::string& message) {
  std::fputs((message + "\n").c_str(), stderr);
  return EXIT_STOP;
}

// Needs at least three arguments, since args[0] to args[2] are indexed unchecked; main tests the
// count first. Options are read one at a time where they are needed, so a bad value in a later
// option is reported only after the level has loaded.
int run(const std::vector<std::string>& args) {
  using server::option_value;
  const std::string mode = option_value(args, "--mode").value_or("conquest");
  // Keeps three outcomes apart: an error when the value does not parse, an empty optional when the
  // option is absent, and the number otherwise. Callers therefore test the outer result for
  // failure first and only then look inside for absence.
  auto number = [&](std::string_view option) -> tl::expected<std::optional<uint64_t>, server::Stop> {
    auto value = option_value(args, option);
    if (!value) return std::optional<uint64_t>{};
    auto n = server::parse_number(option, *value);
    if (!n) return tl::unexpected(n.error());
    return std::optional<uint64_t>(*n);
  };
  auto port = number("--port");
  if (!port) return stop(port.error().message);
  auto bots = number("--bots");
  if (!bots) return stop(bots.error().message);
  auto seconds = number("--seconds");
  if (!seconds) return stop(seconds.error().message);
  std::optional<uint64_t> limit;
  if (*seconds) limit = server::steps_of_seconds(**seconds);

  auto level = sim::load_level(args[0], args[1], args[2], mode);
  if (!level) return stop(fmt::format("level: \"{}\"", level.error().text()));
  // "--bot-ai" decides the kind of bots once for the process, before the game attaches them.
  bot_api::set_team_bots(server::team_play(args));

  const size_t bot_count = bots->value_or(0);
  // The Sim refers to the level without owning it. `level` is declared before `game`, so it is
  // destroyed after it and outlives every use.
  server::ServerGame game{.sim = server::new_game(**level, bot_count)};
  const std::string settings_text = sim::find_server_settings(args[0], args[1]).value_or("");
  game.sim.server_settings = sim::apply_server_settings(game.sim.server_settings, settings_text);
  float delay = server::start_delay(sim::parse_settings_lines(settings_text));
  if (auto given = option_value(args, "--start-delay")) {
    auto v = server::parse_float(*given);
    if (!v) return stop(fmt::format("--start-delay: not a number: {}", *given));
    delay = *v;
  }
  // Written as a negated comparison so that NaN, which fails every comparison, becomes 0 along
  // with negative delays; `delay < 0` would let NaN through.
  if (!(delay >= 0)) delay = 0;
  game.sim.start_delay = delay;
  game.sim.start_countdown = delay;
  // Replaces the running state new_game set: a delay of 0 leaves the round running at once, while
  // 15 holds it stopped with the countdown at 15.
  game.sim.round_running = delay == 0;
  auto min_players = number("--min-players");
  if (!min_players) return stop(min_players.error().message);
  const bool coop = base::ascii_iequals(mode, "coop");
  // An explicit value wins, even 0. Without one, any bots or coop mode give 0, and a game with
  // neither gives 2.
  game.sim.min_humans = static_cast<uint32_t>(min_players->value_or(bot_count > 0 || coop ? 0 : 2));
  for (auto [option, first, second] : {std::tuple{"--friendly-fire", &sim::ServerSettings::soldier_friendly_fire,
                                                  &sim::ServerSettings::vehicle_friendly_fire},
                                       std::tuple{"--kickback", &sim::ServerSettings::kickback,
                                                  &sim::ServerSettings::kickback_on_splash}}) {
    auto percent = number(option);
    if (!percent) return stop(percent.error().message);
    // An absent option leaves both fields as the mod's settings made them.
    if (!*percent) continue;
    // Percent to factor, capped at 1: 50 gives 0.5 and 250 gives 1. The number is unsigned, so no
    // lower bound is needed.
    const float factor = std::min(1.0f, static_cast<float>(**percent) / 100.0f);
    game.sim.server_settings.*first = factor;
    game.sim.server_settings.*second = factor;
  }
  if (server::has_flag(args, "--no-nose-cam")) game.sim.server_settings.allow_nose_cam = false;
  // The level keeps the setting commands its scripts ran, in order, with their names and argument texts.
  game.view_distance_m = server::view_distance((*level)->registry.settings);

  // "--address" keeps the server to one interface (the soak binds 127.0.0.1); by default it serves every one.
  const std::string address = option_value(args, "--address").value_or("0.0.0.0");
  auto endpoint = udp::UdpServer::create(address, static_cast<uint16_t>(port->value_or(server::DEFAULT_PORT)),
                                         args[1], args[2], mode);
  if (!endpoint) return stop(endpoint.error());
  endpoint->welcome_lines = server::welcome_lines(args);
  auto max_players = number("--max-players");
  if (!max_players) return stop(max_players.error().message);
  if (*max_players) endpoint->max_clients = static_cast<size_t>(**max_players);
  auto per_second = number("--snapshots-per-second");
  if (!per_second) return stop(per_second.error().message);
  if (*per_second) {
    const uint64_t v = **per_second;
    // Only these rates are accepted because the division below must be exact: 30, 15 and 10 give
    // intervals of 1, 2 and 3 ticks, whereas 20 would be cut to 1 and 0 would divide by zero.
    if (v != 30 && v != 15 && v != 10) return stop("--snapshots-per-second: 30, 15 or 10 (a step of 30 Hz is the unit)");
    game.snapshot_interval = 30 / v;
  }
  auto packet_bytes = number("--packet-bytes");
  if (!packet_bytes) return stop(packet_bytes.error().message);
  if (*packet_bytes) {
    if (**packet_bytes < 300 || **packet_bytes > 1400) {
      return stop("--packet-bytes: from 300 to 1400 (more would be split on the way)");
    }
    game.packet_bytes = static_cast<size_t>(**packet_bytes);
  }
  // The port comes from the bound socket, not from the option, so the line shows the one really in
  // use.
  std::fputs(fmt::format("{} {} ({}): {} players, on {}:{}\n", args[1], args[2], mode, game.sim.players.size(),
                         address, endpoint->socket.local_port()).c_str(), stderr);
  udp::run(game, *endpoint, limit);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  base::use_utf8_console();
  const std::vector<std::string> args = base::program_args(argc, argv);
  if (args.size() < 3) {
    // The usage path reaches the console only through these callbacks. Standard output is flushed
    // after each write because C stdio is not tied to std::cin, and buffered text could otherwise
    // stay unseen while read_line waits.
    return server::too_few_arguments(server::UsageConsole{
        .owns_console = base::owns_console,
        .out = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); std::fflush(stdout); },
        .err = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); },
        .read_line = [] {
          std::string ignored;
          std::getline(std::cin, ignored);
        }});
  }
  return run(args);
}
