// The life's last-damage record in its empty form.
#include "bots/team/interim.h"

namespace team {

std::optional<bots::DamageRecord> last_damage(const life::Life& /*life*/) { return std::nullopt; }

}  // namespace team
