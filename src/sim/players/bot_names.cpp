// Bot names from the level's name commands. Candidates are tried in a fixed order (random pairs, then the paired
// pass, then numbered names), each draw taken from the Sim's random state, so the same level and history give
// the same names. A name is free when no row that is not vacated holds it, ASCII case ignored.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/players/player_rules.h"
#include "sim/level.h"

namespace players {
namespace {

constexpr int NAME_TRIES = 20;

// The names that rows not vacated hold, ASCII-lowercased, gathered in one pass over the table per name drawn:
// each candidate after it is one look-up, and a numbered name is found in one more pass, however many bots there
// are.
class TakenNames {
 public:
  explicit TakenNames(const sim::Sim& sim) {
    for (const sim::Player& p : sim.players) {
      if (!p.vacated) names_.insert(base::ascii_lower(p.name));
    }
  }
  bool is_free(std::string_view candidate) const { return !names_.contains(base::ascii_lower(candidate)); }

  // The first free text of `stem` followed by first, first + 1, ... in decimal. Among the held names + 1 numbers
  // from `first` one is free; every held name that is the stem and such a number marks its number taken.
  std::string first_free_number(const std::string& stem, uint64_t first) const {
    const std::string lowered = base::ascii_lower(stem);
    std::vector<bool> used(names_.size() + 1, false);
    // Only membership is marked, so the order of the set decides nothing.
    for (const std::string& name : names_) {
      if (name.size() <= lowered.size() || !name.starts_with(lowered)) continue;
      const std::string_view digits = std::string_view(name).substr(lowered.size());
      // A number is written without sign or leading zero.
      if (digits.front() < '1' || digits.front() > '9') continue;
      const std::optional<uint64_t> n = base::parse_int<uint64_t>(digits);
      if (!n || *n < first || *n - first >= used.size()) continue;
      used[*n - first] = true;
    }
    uint64_t k = 0;
    while (used[k]) ++k;
    return stem + std::to_string(first + k);
  }

 private:
  std::unordered_set<std::string> names_;
};

// The first free text of `stem` followed by 1, 2, 3 ... (or `stem` itself first when `bare_first`).
std::string numbered(const TakenNames& taken, const std::string& stem, bool bare_first, uint64_t first_number) {
  if (bare_first && taken.is_free(stem)) return stem;
  return taken.first_free_number(stem, first_number);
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
  const TakenNames taken(sim);
  if ((team != Side::One && team != Side::Two) || first.empty() || second.empty()) {
    return numbered(taken, "Player", true, 2);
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
    if (taken.is_free(candidate)) return candidate;
  }
  if (!random_pairs) {
    for (uint32_t i = 0; i < paired; ++i) {
      std::string pair = first[i] + " " + second[i];
      if (taken.is_free(pair)) return pair;
    }
  }
  return numbered(taken, candidate, false, 1);
}

}  // namespace players
