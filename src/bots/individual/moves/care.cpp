// Team-mate care: the tracked wounded mate and medic are refreshed from the player views every tick and searched
// anew twice a second; an engineer's repair target only at the search. Ties go to the lower player index or row,
// so the choice does not depend on the order of the views.
#include "bots/individual/moves/care.h"

#include "bots/individual/moves/searches.h"
#include "bots/api/views.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {

namespace {

// The result points into `players` and lives no longer than that list. A player who boards a
// vehicle or changes sides is no longer found, which makes refresh drop the track.
const sim::PlayerView* find_player(std::span<const sim::PlayerView> players, const sim::BotView& view,
                                   uint64_t player) {
  for (const sim::PlayerView& p : players) {
    if (p.player.value == player && p.team == view.team && !p.in_vehicle) return &p;
  }
  return nullptr;
}

// A missing health reads as full here, and in `wounded` it means not wounded, so a player of
// unknown health is never taken for a patient.
float health_of(const sim::PlayerView& p) { return p.health.value_or(1.0f); }

bool wounded(const sim::PlayerView& p, float below) { return p.friendly && p.health && *p.health < below; }

void track_mate(CareState& care, const sim::BotView& view, const sim::PlayerView& p) {
  care.wounded = TrackedMate{.player = p.player,
                             .position = p.position,
                             .distance = ground_distance(view.position, p.position),
                             .health = health_of(p)};
}

// Runs between searches and follows the same people without choosing new ones. A mate taken below
// 0.5 stays tracked here until 0.8 is reached, so healing does not end the track at the first
// gain.
void refresh(CareState& care, const sim::BotView& view, std::span<const sim::PlayerView> players) {
  if (care.wounded) {
    const sim::PlayerView* p = find_player(players, view, care.wounded->player.value);
    if (p != nullptr && wounded(*p, WOUNDED_BELOW)) {
      track_mate(care, view, *p);
    } else {
      care.wounded.reset();
    }
  }
  if (care.medic) {
    const sim::PlayerView* p = find_player(players, view, care.medic->player.value);
    if (p != nullptr) {
      // The medic's health and place in the medics order are not looked at again here; that is
      // left to the next search.
      care.medic->position = p->position;
      care.medic->distance = ground_distance(view.position, p->position);
    } else {
      care.medic.reset();
    }
  }
}

// The nearest player that passes `test` within `range`, the lower index on ties.
template <class Test>
const sim::PlayerView* nearest(std::span<const sim::PlayerView> players, const sim::BotView& view, float range,
                               Test test) {
  const sim::PlayerView* best = nullptr;
  float best_m = 0;
  for (const sim::PlayerView& p : players) {
    if (p.team != view.team || p.in_vehicle || !test(p)) continue;
    const float d = ground_distance(view.position, p.position);
    // Written as a negated test so that a NaN distance is rejected too. `best_m` has no meaning
    // until `best` is set, which is why the null check comes first below.
    if (!(d < range)) continue;
    if (best == nullptr || d < best_m || (d == best_m && p.player < best->player)) {
      best = &p;
      best_m = d;
    }
  }
  return best;
}

// A request comes first and has the wider limits, health below 0.8 within 150 m; the medic's own
// search takes health below 0.5 within 60 m. A request that fails its test falls through to the
// own search.
void medic_search(CareState& care, const sim::BotView& view, const CareOrders& orders,
                  std::span<const sim::PlayerView> players) {
  if (orders.heal_player) {
    const sim::PlayerView* p = find_player(players, view, *orders.heal_player);
    if (p != nullptr && wounded(*p, WOUNDED_BELOW) &&
        ground_distance(view.position, p->position) < HEAL_REQUEST_M) {
      track_mate(care, view, *p);
      care.heal_requested = orders.heal_requested;
      return;
    }
  }
  // Cleared before the own search, so a mate found there does not carry the mark of an earlier
  // request.
  care.heal_requested = 0;
  const sim::PlayerView* p =
      nearest(players, view, HEAL_SEARCH_M, [](const sim::PlayerView& m) { return wounded(m, BADLY_WOUNDED_BELOW); });
  if (p != nullptr) {
    track_mate(care, view, *p);
  } else {
    // This also forgets a mate between 0.5 and 0.8 whom refresh had kept, unless the request above
    // named him.
    care.wounded.reset();
  }
}

void find_medic(CareState& care, const sim::BotView& view, const CareOrders& orders,
                std::span<const sim::PlayerView> players) {
  const sim::PlayerView* p = nearest(players, view, MEDIC_SEARCH_M, [&](const sim::PlayerView& m) {
    if (!has_player(orders.medics, m.player.value)) return false;
    // One medic at a time can be ignored; ignoring another replaces the entry. At exactly `until`
    // the medic may be chosen again.
    return !(care.ignored_medic && care.ignored_medic->player == m.player && view.time < care.ignored_medic->until);
  });
  if (p == nullptr) {
    care.medic.reset();
    return;
  }
  care.medic = TrackedMedic{
      .player = p->player, .position = p->position, .distance = ground_distance(view.position, p->position)};
}

// Health 0 is past repair, and the size limit of 25 m keeps very large objects out.
bool repairable(const bot_api::SoldierView& o) { return o.health > 0 && o.size < REPAIR_MAX_RADIUS_M; }

void repair_search(CareState& care, const sim::BotView& view, const CareOrders& orders) {
  // Cleared first, so a search that finds nothing leaves no old target behind.
  care.repair.reset();
  const sim::Sim& sim = *view.sim;
  bot_api::soldier_views(view, 0, sim.control_objects.size(), care.objects);
  // Copies the values out of the view, so the target stays valid when `care.objects` is refilled
  // at the next search.
  const auto target = [&](const bot_api::SoldierView& o) {
    care.repair = RepairTarget{.row = o.row,
                               .position = o.position,
                               .distance = ground_distance(view.position, o.position),
                               .radius = o.size};
  };
  if (orders.repair_row) {
    for (const bot_api::SoldierView& o : care.objects) {
      if (o.row.value != *orders.repair_row) continue;
      // The requested vehicle must be of the bot's own team, even if it was noted. If it fails any
      // test, the loop runs out and the general search follows.
      if (o.team == view.team && repairable(o) && o.health < REPAIR_BELOW &&
          ground_distance(view.position, o.position) < REPAIR_REQUEST_M) {
        target(o);
        return;
      }
    }
  }
  const std::optional<NotedVehicle>& noted = care.noted_vehicle;
  const bot_api::SoldierView* best = nullptr;
  float best_m = 0;
  for (const bot_api::SoldierView& o : care.objects) {
    const bool is_noted = noted && noted->row == o.row;
    if (!repairable(o)) continue;
    const float d = ground_distance(view.position, o.position);
    if (!(d < REPAIR_SEARCH_M)) continue;
    // A vehicle of no side is accepted only if it is the noted one and the note is less than 40 s
    // old.
    const bool side_ok = o.team == view.team ||
                         (o.team == sim::Side::None && is_noted && view.time - noted->time < NOTED_NEUTRAL_S);
    if (!side_ok) continue;
    // A noted vehicle may stand empty and needs health below 0.9; any other must not be free and
    // needs health below 0.6. At 0.7 the noted one is a candidate and the others are passed over.
    if (is_noted ? !(o.health < REPAIR_BELOW) : (o.free || !(o.health < REPAIR_OTHER_BELOW))) continue;
    // The strict comparison keeps the earlier view when two are equally far.
    if (best == nullptr || d < best_m) {
      best = &o;
      best_m = d;
    }
  }
  if (best != nullptr) target(*best);
}

}  // namespace

void care_step(CareState& care, const sim::BotView& view, const CareOrders& orders, uint8_t kit_role,
               float health_medic) {
  if (view.sim == nullptr) return;
  const std::vector<sim::PlayerView>& players = bot_api::player_views(view);
  // Must stand before the time check: the positions and distances the targets use would otherwise
  // be up to half a second old.
  refresh(care, view, players);
  if (view.time < care.next_care_search_at) return;
  // Counted from this tick and not from the planned time, so a long gap is followed by one search
  // and not by several.
  care.next_care_search_at = view.time + CARE_SEARCH_PERIOD_S;
  if (kit_role == KIT_MEDIC) {
    medic_search(care, view, orders, players);
    // A bot with the medic kit does not look for another medic, and one tracked under a former kit
    // is dropped.
    care.medic.reset();
  } else if (view.health < health_medic) {
    // Above the health limit no search runs, but a medic already tracked is kept and refreshed.
    find_medic(care, view, orders, players);
  }
  if (kit_role == KIT_ENGINEER) {
    repair_search(care, view, orders);
  } else {
    care.repair.reset();
  }
}

// With no tracked mate the life's heal order is left as it was; nothing is cleared here.
std::optional<life::MoveTarget> heal_target(const CareState& care, life::Life& life) {
  if (!care.wounded) return std::nullopt;
  life.supply.heal_order = 1;
  life.supply.heal_player = care.wounded->player.value;
  return life::MoveTarget{.point = care.wounded->position, .radius = CARE_TARGET_RADIUS_M};
}

std::optional<life::MoveTarget> repair_target(const CareState& care, life::Life& life) {
  if (!care.repair) return std::nullopt;
  life.supply.repair_order = 1;
  life.supply.repair_object = care.repair->row.value;
  // The radius grows with the vehicle, as its position lies inside its body: a radius of 4 m gives
  // a target radius of 6 m.
  return life::MoveTarget{.point = care.repair->position, .radius = care.repair->radius + REPAIR_TARGET_MARGIN_M};
}

std::optional<life::MoveTarget> medic_target(CareState& care, double now) {
  if (!care.medic) return std::nullopt;
  if (care.medic->distance < MEDIC_WAIT_M) {
    // The start is set once and kept while the bot stays within 8 m. Arriving at 100 s, it gives
    // up just after 120 s and ignores the medic until just after 160 s.
    if (!care.medic_wait) care.medic_wait = now;
    if (now - *care.medic_wait > MEDIC_WAIT_S) {
      // The player must be copied before the tracked medic is reset.
      care.ignored_medic = IgnoredMedic{.player = care.medic->player, .until = now + MEDIC_IGNORE_S};
      care.medic.reset();
      care.medic_wait.reset();
      return std::nullopt;
    }
  } else {
    // Any tick at 8 m or more starts the wait over.
    care.medic_wait.reset();
  }
  return life::MoveTarget{.point = care.medic->position, .radius = CARE_TARGET_RADIUS_M};
}

}  // namespace moves
