// The weapon of a vehicle's firearm item. Every vehicle gets its own weapon state over a template of its own, so
// no two vehicles share magazines or timers.
#include "sim/create/item_weapon.h"

#include <memory>
#include <utility>

#include "sim/firearms/firearm_template.h"

namespace create {

std::optional<ItemWeapon> item_weapon(const sim::Level& level, uint64_t item, const sim::CraftPart& part) {
  if (part.kind != sim::CraftPartKind::Firearms) return std::nullopt;
  std::optional<firearms::FirearmTemplate> t = firearms::read_template(level.registry, part.name);
  if (!t) return std::nullopt;
  return ItemWeapon{.item = item,
                    .weapon = firearms::new_weapon(std::make_shared<const firearms::FirearmTemplate>(std::move(*t)))};
}

}  // namespace create
