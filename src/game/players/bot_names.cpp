// Bot names from the level's name commands. Candidates are tried in a fixed order (random pairs, then the paired
// pass, then numbered names), each draw taken from the Sim's random state, so the same level and history give
// the same names. A name is free when no row that is not vacated holds it, ASCII case ignored. Each name costs
// a few passes over the player table, however many numbered names are already held.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "game/players/player_rules.h"
#include "sim/level.h"

namespace players {
namespace {

constexpr int NAME_TRIES = 20;

bool is_free(const sim::Sim& sim, std::string_view candidate) {
  for (const sim::Player& p : sim.players) {
    if (!p.vacated && base::ascii_iequals(p.name, candidate)) return false;
  }
  return true;
}

// The first free text of `stem` followed by first_number, first_number + 1, ... in decimal, found in one pass
// over the table rather than one pass per number tried: among the rows + 1 numbers from first_number one is
// free, and every row whose name is the stem and such a number marks its number taken. (Or `stem` itself first,
// when `bare_first` and it is free.)
std::string numbered(const sim::Sim& sim, const std::string& stem, bool bare_first, uint64_t first_number) {
  if (bare_first && is_free(sim, stem)) return stem;
  std::vector<bool> used(static_cast<size_t>(sim.players.size()) + 1, false);
  for (const sim::Player& p : sim.players) {
    if (p.vacated || p.name.size() <= stem.size() || !base::ascii_istarts_with(p.name, stem)) continue;
    const std::string_view digits = std::string_view(p.name).substr(stem.size());
    // A number is written without sign or leading zero.
    if (digits.front() < '1' || digits.front() > '9') continue;
    const std::optional<uint64_t> n = base::parse_int<uint64_t>(digits);
    if (!n || *n < first_number || *n - first_number >= used.size()) continue;
    used[static_cast<size_t>(*n - first_number)] = true;
  }
  size_t k = 0;
  while (used[k]) ++k;
  return stem + std::to_string(first_number + k);
}

std::optional<uint32_t> read_team(std::string_view text) {
  return base::parse_int<uint32_t>(base::trim_white_space(text));
}

}  // namespace

std::optional<std::string> name_on_team(const con::Property& command, Side team) {
  if (command.values.size() < 2) return std::nullopt;
  const std::optional<uint32_t> read = read_team(command.values[0]);
  if (!read || static_cast<int64_t>(*read) != static_cast<int64_t>(team)) return std::nullopt;
  const std::string_view name = base::trim_white_space(command.values[1]);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::string bot_name(sim::Sim& sim, Side team) {
  bool random_pairs = false;
  std::vector<std::string> first;
  std::vector<std::string> second;
  for (const con::Property& command : sim.level.registry.settings) {
    const std::string name = base::ascii_lower(command.name);
    if (name == "game.randomnames" || name == "game.setrandomnames") {
      random_pairs = true;
    } else if (name == "game.addfirstnameonteam") {
      if (auto n = name_on_team(command, team)) first.push_back(std::move(*n));
    } else if (name == "game.addsecondnameonteam") {
      if (auto n = name_on_team(command, team)) second.push_back(std::move(*n));
    }
  }
  if ((team != Side::One && team != Side::Two) || first.empty() || second.empty()) {
    return numbered(sim, "Player", true, 2);
  }
  const uint32_t f = static_cast<uint32_t>(first.size());
  const uint32_t s = static_cast<uint32_t>(second.size());
  const uint32_t paired = f < s ? f : s;
  std::string candidate;
  for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
    uint32_t i = 0;
    uint32_t j = 0;
    if (random_pairs) {
      i = sim::random(sim) % f;
      j = sim::random(sim) % s;
    } else {
      i = j = sim::random(sim) % paired;
    }
    candidate = first[i] + " " + second[j];
    if (is_free(sim, candidate)) return candidate;
  }
  if (!random_pairs) {
    for (uint32_t i = 0; i < paired; ++i) {
      std::string pair = first[i] + " " + second[i];
      if (is_free(sim, pair)) return pair;
    }
  }
  return numbered(sim, candidate, false, 1);
}

}  // namespace players
