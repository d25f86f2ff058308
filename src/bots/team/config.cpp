// The side's bot configuration: the fixed feature switches, the skill from the environment, the provider's copy.
#include "bots/team/member.h"

namespace bots {

Features fixed_features() {
  Features f{};
  const auto on = [&f](size_t first, size_t last) {
    for (size_t i = first; i <= last; ++i) f[i] = true;
  };
  on(0, 11);
  f[18] = true;
  on(19, 27);
  on(29, 33);
  return f;
}

BotsConfig config(const ConfigProvider& provider, uint64_t /*player*/) { return *provider; }

uint8_t profile_skill(const std::optional<std::string>& profile) {
  if (!profile) return params::SKILL_NORMAL;
  const uint8_t skill = params::parse_skill(*profile);
  return skill == params::SKILL_UNKNOWN ? params::SKILL_NORMAL : skill;
}

}  // namespace bots
