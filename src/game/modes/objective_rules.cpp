// The objective step, progress and targets. An objective goes waiting -> achieved (its delay timer counting) ->
// done, and done is final for the round. Progress of a composite is the mean of its members' progress; a member
// that is already being evaluated further up (a composite that contains itself) is left out, so the evaluation
// always ends. One call works each objective out once and reuses its value wherever it is named again, so a
// composite that names a member twice, at every level of a deep chain, costs one visit per objective.
#include <algorithm>
#include <optional>
#include <vector>

#include "base/unicode.h"
#include "game/modes/objective_setup.h"
#include "game/players/player_rules.h"
#include "sim/sim.h"

namespace objective {
namespace {

std::optional<size_t> find_objective(const sim::ObjectiveState& state, std::string_view spawner) {
  for (size_t i = 0; i < state.objectives.size(); ++i) {
    if (base::ascii_iequals(state.objectives[i].spawner, spawner)) return i;
  }
  return std::nullopt;
}

bool member_done(const sim::ObjectiveState& state, std::string_view member) {
  return std::any_of(state.objectives.begin(), state.objectives.end(), [member](const sim::Objective& o) {
    return o.done && base::ascii_iequals(o.spawner, member);
  });
}

// The target while it can be scored: found, and an object that takes damage.
const sim::ControlObject* damageable_target(const sim::Sim& sim, std::string_view name) {
  const auto row = find_target(sim, name);
  if (!row) return nullptr;
  const sim::ControlObject& o = sim.control_objects[*row];
  return o.killer.kind == sim::KillerKind::NoDamage ? nullptr : &o;
}

// The state of one progress call: which objectives are being worked out further up, and the values already
// found. Inside a cycle a member's value depends on where the cycle was entered; the first value found is kept
// for the rest of the call.
struct Evaluation {
  std::vector<bool> evaluating;
  std::vector<std::optional<float>> found;

  explicit Evaluation(size_t objectives) : evaluating(objectives, false), found(objectives) {}
};

float progress_in(const sim::Sim& sim, size_t index, Evaluation& eval);

std::vector<float> children_progress_in(const sim::Sim& sim, const std::vector<std::string>& names,
                                        Evaluation& eval) {
  std::vector<float> out;
  for (const std::string& name : names) {
    const auto i = find_objective(*sim.objective, name);
    if (!i || eval.evaluating[*i]) continue;
    out.push_back(progress_in(sim, *i, eval));
  }
  return out;
}

float own_progress(const sim::Sim& sim, size_t index, Evaluation& eval) {
  const sim::Objective& o = sim.objective->objectives[index];
  if (const auto* d = std::get_if<sim::DestroyTarget>(&o.kind)) {
    const sim::ControlObject* target = damageable_target(sim, d->target);
    if (!target || o.done || !target->armour || !(target->armour->max_hit_points > 0)) return 1.0f;
    return std::clamp(1.0f - target->armour->hit_points / target->armour->max_hit_points, 0.0f, 1.0f);
  }
  if (const auto* t = std::get_if<sim::TimerObjective>(&o.kind)) {
    if (t->time_limit == 0) return 1.0f;
    return std::min(t->elapsed / t->time_limit, 1.0f);
  }
  const auto& members = std::get<sim::AndComposite>(o.kind).members;
  eval.evaluating[index] = true;
  const std::vector<float> values = children_progress_in(sim, members, eval);
  eval.evaluating[index] = false;
  if (values.empty()) return 0.0f;
  float sum = 0;
  for (float v : values) sum += v;
  return sum / static_cast<float>(values.size());
}

float progress_in(const sim::Sim& sim, size_t index, Evaluation& eval) {
  if (!eval.found[index]) eval.found[index] = own_progress(sim, index, eval);
  return *eval.found[index];
}

// The first player (row order) whose soldier is the destroyer or sits in it.
std::optional<sim::PlayerRow> destroyer_player(const sim::Sim& sim, sim::ObjectRow destroyer) {
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const sim::Player& p = sim.players[sim::PlayerRow(r)];
    if (!p.soldier) continue;
    if (*p.soldier == destroyer) return sim::PlayerRow(r);
    if (sim.control_objects.contains(*p.soldier) && sim.control_objects[*p.soldier].in_vehicle == destroyer) {
      return sim::PlayerRow(r);
    }
  }
  return std::nullopt;
}

bool decided(const sim::Sim& sim) { return sim.conquest && sim.conquest->round_over; }

// Whether objective `i` is achieved now (a timer runs on while it is tested).
bool test(sim::Sim& sim, size_t i, float dt, std::optional<sim::ObjectRow>& destroyer) {
  sim::Objective& o = sim.objective->objectives[i];
  if (const auto* d = std::get_if<sim::DestroyTarget>(&o.kind)) {
    const sim::ControlObject* target = damageable_target(sim, d->target);
    if (!target || !target->armour || !target->armour->destroyed) return false;
    if (target->killer.kind == sim::KillerKind::Row) destroyer = target->killer.row;
    return true;
  }
  if (auto* t = std::get_if<sim::TimerObjective>(&o.kind)) {
    t->elapsed += dt;
    return t->elapsed > t->time_limit;
  }
  const auto& members = std::get<sim::AndComposite>(o.kind).members;
  return std::all_of(members.begin(), members.end(),
                     [&sim](const std::string& m) { return member_done(*sim.objective, m); });
}

}  // namespace

std::optional<sim::ObjectRow> find_target(const sim::Sim& sim, std::string_view name) {
  for (const sim::SpawnerState& s : sim.spawners) {
    if (!s.name || !base::ascii_iequals(*s.name, name)) continue;
    if (!s.last_spawned) return std::nullopt;
    const sim::ObjectRow* row = std::get_if<sim::ObjectRow>(&*s.last_spawned);
    if (!row || !sim.control_objects.contains(*row) || sim.control_objects[*row].removed) return std::nullopt;
    return *row;
  }
  return std::nullopt;
}

float progress(const sim::Sim& sim, size_t index) {
  if (!sim.objective || index >= sim.objective->objectives.size()) return 0.0f;
  Evaluation eval(sim.objective->objectives.size());
  return progress_in(sim, index, eval);
}

std::vector<float> children_progress(const sim::Sim& sim, const std::vector<std::string>& names) {
  if (!sim.objective) return {};
  Evaluation eval(sim.objective->objectives.size());
  return children_progress_in(sim, names, eval);
}

float team_share(const sim::Sim& sim, sim::Side team) {
  if (!sim.objective) return 0.0f;
  const sim::ObjectiveRoot* root = nullptr;
  for (const sim::ObjectiveRoot& r : sim.objective->roots) {
    if (r.side == team) root = &r;
  }
  if (!root) return 0.0f;
  const auto i = find_objective(*sim.objective, root->spawner);
  return i ? progress(sim, *i) : 0.0f;
}

void tick(sim::Sim& sim, float dt) {
  if (!sim.objective || sim.objective->objectives.empty() || decided(sim)) return;
  for (size_t i = 0; i < sim.objective->objectives.size(); ++i) {
    sim::Objective& o = sim.objective->objectives[i];
    // Only an achieved objective (its timer running) becomes done: a negative delay does not complete a waiting
    // one.
    if (o.delay_timer > 0 && o.delay_timer > o.delay) {
      o.done = true;
      o.delay_timer = 0;
      sim.objective->events.push_back(
          sim::ObjectiveEvent{.tick = sim.tick, .objective = i, .kind = sim::ObjectiveEventKind::Done});
      if (!std::holds_alternative<sim::DestroyTarget>(o.kind) && sim.conquest && !sim.conquest->round_over) {
        sim.conquest->round_over = true;
        sim.conquest->winner = o.team;
      }
      continue;
    }
    if (o.done) continue;
    if (o.delay_timer > 0) {
      o.delay_timer += dt;
      continue;
    }
    std::optional<sim::ObjectRow> destroyer;
    if (!test(sim, i, dt, destroyer)) continue;
    sim::ObjectiveEvent event{.tick = sim.tick, .objective = i, .kind = sim::ObjectiveEventKind::Achieved};
    if (destroyer) {
      if (const auto player = destroyer_player(sim, *destroyer)) {
        const sim::Side team = sim.objective->objectives[i].team;
        players::score_event(sim, *player,
                             sim.players[*player].team == team ? players::ScoreEvent::Objective
                                                               : players::ScoreEvent::ObjectiveTeamKill);
        event.kind = sim::ObjectiveEventKind::Credited;
        event.player = *player;
      }
    }
    sim.objective->events.push_back(event);
    sim.objective->objectives[i].delay_timer = dt;
  }
}

}  // namespace objective
