// The soldier's kit of weapon states: giving, ordering, taking back, switching and the choice of a usable weapon.
// The kit order is written only when a whole kit is given; switching only changes which weapon is held and the
// carrying order.
#include "weapons/soldier/weapons.h"

#include <algorithm>
#include <memory>

#include "base/numbers.h"
#include "base/unicode.h"
#include "physics/anim/raise_weapon.h"
#include "sim/level.h"
#include "world/template_tree.h"

namespace soldier {
namespace {

// Null for a row without a soldier block. The row itself is not tested, so it must be in the
// table.
sim::SoldierAnim* block(sim::Sim& sim, sim::ObjectRow row) {
  auto& o = sim.control_objects[row];
  return o.soldier_anim ? &*o.soldier_anim : nullptr;
}

int32_t item_of(const firearms::WeaponState& w) { return w.tmpl->item_index; }

void set_kit_order(sim::SoldierAnim& a, const std::vector<firearms::WeaponState>& weapons) {
  a.kit_order.clear();
  for (const auto& w : weapons) a.kit_order.push_back(item_of(w));
}

}  // namespace

// A `mag_count` of -1 decides before the magazines are looked at, so such a weapon is usable even
// with an empty list.
bool usable(const firearms::WeaponState& w) {
  if (w.tmpl->mag_count == -1) return true;
  if (w.magazines.empty()) return false;
  if (w.magazines.front() == -1) return true;
  // 64 bits wide, so adding up 32-bit magazine counts cannot overflow.
  int64_t sum = 0;
  for (int32_t m : w.magazines) sum += m;
  return sum != 0;
}

bool update(sim::Sim& sim, sim::ObjectRow row, std::vector<firearms::FirearmTemplate> templates,
            std::optional<std::string_view> wanted) {
  sim::SoldierAnim* a = block(sim, row);
  if (!a || templates.empty()) return false;
  std::vector<firearms::WeaponState> weapons;
  a->kit_order.clear();
  for (firearms::FirearmTemplate& t : templates) {
    // The index is read before the next line moves the template away.
    a->kit_order.push_back(t.item_index);
    weapons.push_back(firearms::new_weapon(std::make_shared<const firearms::FirearmTemplate>(std::move(t))));
  }
  // Stays 0 when no name is wanted or none matches, so the first weapon is held.
  size_t chosen = 0;
  if (wanted) {
    for (size_t i = 0; i < weapons.size(); ++i) {
      if (base::ascii_iequals(weapons[i].tmpl->name, *wanted)) {
        chosen = i;
        break;
      }
    }
  }
  // The moved-from entry is erased next, and the rest keep their order. With templates A, B, C and
  // B wanted, he holds B and carries A, C, while `kit_order` still lists all three.
  a->active_weapon = std::move(weapons[chosen]);
  weapons.erase(weapons.begin() + static_cast<std::ptrdiff_t>(chosen));
  a->carried_weapons = std::move(weapons);
  anim::raise_weapon(*a, a->active_weapon->tmpl->name);
  return true;
}

void enter_kit(sim::Sim& sim, sim::ObjectRow row, std::vector<firearms::WeaponState> weapons) {
  sim::SoldierAnim* a = block(sim, row);
  if (!a || weapons.empty()) return;
  // Recorded while the list is still whole, because the next lines move the first weapon out of
  // it.
  set_kit_order(*a, weapons);
  a->active_weapon = std::move(weapons.front());
  weapons.erase(weapons.begin());
  a->carried_weapons = std::move(weapons);
  // A kit picked up raises its first weapon even when the one dropped had the same name.
  a->item_name.clear();
  anim::raise_weapon(*a, a->active_weapon->tmpl->name);
  // Comes last because it searches the kit order and the carried weapons set above, and may switch
  // away from an empty first weapon.
  select_usable(*a);
}

std::vector<firearms::WeaponState> order_items(const sim::Sim& sim, sim::ObjectRow row) {
  const auto& o = sim.control_objects[row];
  std::vector<firearms::WeaponState> out;
  if (!o.soldier_anim) return out;
  const sim::SoldierAnim& a = *o.soldier_anim;
  if (a.active_weapon) out.push_back(*a.active_weapon);
  out.insert(out.end(), a.carried_weapons.begin(), a.carried_weapons.end());
  // Without a recorded order the held weapon stays first, followed by the carried ones.
  if (out.size() >= 2 && !a.kit_order.empty()) {
    auto position = [&](const firearms::WeaponState& w) {
      auto it = std::find(a.kit_order.begin(), a.kit_order.end(), item_of(w));
      return it - a.kit_order.begin();  // the end sorts after every listed index
    };
    // Stable, so weapons with equal positions keep held-then-carried order. With kit order 3, 5,
    // 7, a soldier holding 7 and carrying 3, 5 yields 3, 5, 7.
    std::stable_sort(out.begin(), out.end(),
                     [&](const auto& x, const auto& y) { return position(x) < position(y); });
  }
  return out;
}

std::vector<firearms::WeaponState> take_weapons(sim::Sim& sim, sim::ObjectRow row) {
  // The copies must be made before the block is cleared, since the sort needs `kit_order`.
  std::vector<firearms::WeaponState> out = order_items(sim, row);
  if (sim::SoldierAnim* a = block(sim, row)) {
    a->active_weapon.reset();
    a->carried_weapons.clear();
    a->kit_order.clear();
  }
  return out;
}

void switch_weapon(sim::Sim& sim, sim::ObjectRow row, int32_t item) {
  if (sim::SoldierAnim* a = block(sim, row)) switch_weapon(*a, item);
}

void select_usable(sim::Sim& sim, sim::ObjectRow row) {
  if (sim::SoldierAnim* a = block(sim, row)) select_usable(*a);
}

// Swaps the held weapon with a carried one. Holding 3 and carrying 5, 7, a switch to 5 leaves 5
// held and 7, 3 carried. An item he does not carry changes nothing.
void switch_weapon(sim::SoldierAnim& a, int32_t item) {
  if (a.active_weapon && item_of(*a.active_weapon) == item) return;
  auto it = std::find_if(a.carried_weapons.begin(), a.carried_weapons.end(),
                         [&](const firearms::WeaponState& w) { return item_of(w) == item; });
  if (it == a.carried_weapons.end()) return;
  if (it->tmpl->cant_select_when_empty && !usable(*it)) return;
  // Moved out before the erase, which invalidates `it`.
  firearms::WeaponState next = std::move(*it);
  a.carried_weapons.erase(it);
  firearms::select(next);
  if (a.active_weapon) {
    firearms::put_away(*a.active_weapon);
    a.carried_weapons.push_back(std::move(*a.active_weapon));
  }
  a.active_weapon = std::move(next);
  anim::raise_weapon(a, a.active_weapon->tmpl->name);
}

void select_usable(sim::SoldierAnim& a) {
  if (a.active_weapon && base::ascii_iequals(a.active_weapon->tmpl->name, "expPack")) {
    const firearms::WeaponState& w = *a.active_weapon;
    int64_t sum = 0;
    for (int32_t m : w.magazines) sum += m;
    const bool empty = w.magazines.empty() || (w.magazines.front() != -1 && sum == 0);
    if (w.tmpl->mag_count != -1 && empty) {
      // An empty pack skips the kit order. If no detonator is carried, the switch does nothing and
      // the pack stays in hand.
      switch_weapon(a, DETONATOR_ITEM);
      return;
    }
  }
  if (a.kit_order.empty()) return;
  // The earliest usable kit entry wins, even over a usable held weapon. With order 1, 2, 3, item 1
  // empty and 3 in hand, a loaded 2 is chosen.
  for (size_t k = 0; k < a.kit_order.size(); ++k) {
    const int32_t e = a.kit_order[k];
    if (a.active_weapon && item_of(*a.active_weapon) == e && usable(*a.active_weapon)) return;
    for (const auto& w : a.carried_weapons) {
      if (item_of(w) == e && usable(w)) {
        switch_weapon(a, e);
        // The switch changes `carried_weapons`, so the loop over it must not continue.
        return;
      }
    }
  }
  // Nothing is usable, so the first kit item is tried; `switch_weapon` still refuses it if it
  // cannot be selected when empty.
  switch_weapon(a, a.kit_order.front());
}

std::vector<firearms::FirearmTemplate> kit_firearms(const sim::Level& level, std::string_view kit) {
  std::vector<firearms::FirearmTemplate> out;
  const con::Template* t = level.registry.find("objecttemplate", kit);
  // An unknown kit gives an empty list, which `update` answers with false.
  if (!t) return out;
  for (const world::ChildTemplate& child : world::child_templates(*t)) {
    if (auto f = firearms::read_template(level.registry, child.name)) out.push_back(std::move(*f));
  }
  return out;
}

}  // namespace soldier
