// The team-play controller of one bot (`TeamMember`), the side's bot configuration (`BotsConfig`) that every
// member copies, the radio facts and answers a member keeps, and the team factory that makes members. A member
// holds its bot's life, the move step's state and a share of its side's `Team`; it touches the `Team` only under
// the Team's lock, and its individual step never touches it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bots/api/kit_role.h"
#include "bots/api/views.h"
#include "bots/body/world.h"
#include "bots/individual/life.h"
#include "bots/individual/moves/move_state.h"
#include "bots/params/params.h"
#include "bots/team/level_tuning.h"
#include "bots/team/team.h"
#include "game/radio/bot_radio.h"
#include "sim/bot_controller.h"

namespace bots {

inline constexpr size_t FEATURES = 50;
using Features = std::array<bool, FEATURES>;

// The 50 feature switches of a side of bots, fixed when they are built.
Features fixed_features();

// The configuration a member copies (the side's, without its seed).
struct MemberConfig {
  std::string name = "bots";  // the label copied into the member's life
  params::BotParams params;
  uint8_t skill = params::SKILL_NORMAL;  // 0 rookie, 1 normal, 2 veteran
  Features features{};
};

// The bots' shared configuration of one side.
struct BotsConfig {
  std::string name = "bots";
  params::BotParams params;
  uint8_t skill = params::SKILL_NORMAL;
  Features features{};
  uint64_t seed = 0;  // the run seed, handed to every life
};

// The side's configuration provider: shared and immutable; every call gives a copy.
using ConfigProvider = std::shared_ptr<const BotsConfig>;

// The provider's call: a copy of the configuration (the player index is ignored).
BotsConfig config(const ConfigProvider& provider, uint64_t player);
// The skill named by CORVALISK_BOTS_PROFILE (`profile`): its level, 1 when absent or unknown.
uint8_t profile_skill(const std::optional<std::string>& profile);

// Facts the member tick prepares for the member's radio.
struct RadioFacts {
  std::optional<uint64_t> medic_for;  // none from the tick; the radio's copy takes the medic answer
  std::optional<uint8_t> request;     // always none
  uint64_t goal_flag = 0;             // a leader's flag goal; no meaning while flag_state is 2
  uint8_t flag_state = 2;             // 0 defend, 1 attack, 2 none
  uint8_t has_riders = 0;
  uint8_t need_medic = 0;             // decided by the radio for its copy
  uint8_t attacker_kind = NO_KIND;    // the vehicle kind of a near attacker in a vehicle
  bool operator==(const RadioFacts&) const = default;
};

// Whom the member last answered: the patient as a medic, the vehicle row as an engineer.
struct RadioMemo {
  std::optional<uint64_t> medic;
  std::optional<uint64_t> repair;
  bool operator==(const RadioMemo&) const = default;
};

// The lists a member refills every tick; they keep their room, so a warm member allocates nothing.
struct MemberLists {
  std::vector<radio::HeardMessage> heard_messages;
  std::vector<bot_api::FlagView> flags;
  std::vector<Vec3> points;
  std::vector<Candidate> candidates;
  std::vector<uint64_t> players;
  bot_api::SoldierView object;
  radio::BotSelf self;
  std::string trace;
  // The role of the bot's own kit as its item names give it, kept for the kit index it was read for: reading
  // the names builds texts, and the same kit always gives the same role.
  std::optional<std::pair<uint64_t, bot_api::KitRole>> own_role;
  bool warm = false;  // the lists above have been given their room
  size_t object_room = 0;  // the object table's room when the move step's object lists took theirs
};

struct TeamMember final : sim::BotController {
  std::unique_ptr<life::Life> life;
  moves::MoveState step_state;
  MemberConfig config;
  moves::StepMarks step_marks;
  uint8_t skill = params::SKILL_NORMAL;
  moves::SlotState slot_state;
  RadioFacts radio_facts;
  RadioMemo radio_memo;
  radio::RadioMemory radio_memory;
  std::vector<radio::RadioRequest> heard;  // the radio memory's heard list, refreshed every tick
  std::shared_ptr<SharedTeam> team;
  std::shared_ptr<body::BodyWorld> body_world;
  Vec3 hit_from{};
  bool auto_tune = false;
  uint8_t slot = NO_FLAG_SLOT;  // what flag_slot() answers
  MemberLists lists;

  void tick(sim::BotView& view, std::vector<sim::ControlInput>& inputs) override;
  std::optional<sim::RadioCall> radio(sim::BotView& view) override;
  sim::SpawnChoice spawn_choice(sim::SpawnView& view) override;
  uint8_t flag_slot() override;
};

// The team factory of one side.
class TeamFactory final : public sim::ControllerFactory {
 public:
  TeamFactory(std::string level_name, const LevelTuning& tuning, ConfigProvider provider,
              std::shared_ptr<SharedTeam> team, std::shared_ptr<body::BodyWorld> world, bool auto_tune)
      : level_name_(std::move(level_name)), tuning_(tuning), provider_(std::move(provider)), team_(std::move(team)),
        world_(std::move(world)), auto_tune_(auto_tune) {}
  std::unique_ptr<sim::BotController> make_controller(sim::PlayerRow player) override;

  const std::string& level_name() const { return level_name_; }
  const LevelTuning& tuning() const { return tuning_; }
  const ConfigProvider& provider() const { return provider_; }
  const std::shared_ptr<SharedTeam>& team() const { return team_; }
  const std::shared_ptr<body::BodyWorld>& world() const { return world_; }
  bool auto_tune() const { return auto_tune_; }

 private:
  std::string level_name_;
  LevelTuning tuning_;
  ConfigProvider provider_;
  std::shared_ptr<SharedTeam> team_;
  std::shared_ptr<body::BodyWorld> world_;
  bool auto_tune_ = true;
};

// The team factory of one side: the level's parameters, the skill of CORVALISK_BOTS_PROFILE, the fixed switches.
std::unique_ptr<sim::ControllerFactory> new_team_factory(std::string_view level_name, uint64_t seed,
                                                         std::shared_ptr<body::BodyWorld> world);
std::unique_ptr<sim::ControllerFactory> team_factory(std::string_view level_name,
                                                     std::shared_ptr<body::BodyWorld> world,
                                                     const TeamSwitches& switches, ConfigProvider provider,
                                                     std::vector<std::pair<std::string, float>> overrides);

// The shared world a team or lone factory holds; none for another kind of factory.
std::shared_ptr<body::BodyWorld> shared_world(const sim::ControllerFactory& factory);

}  // namespace bots

namespace team {

// The team factory's call.
std::unique_ptr<bots::TeamMember> new_member(const bots::TeamFactory& factory, uint64_t player);
// Steps 1 to 19 of the member tick: everything before the individual step, with the context it is handed.
void member_context(bots::TeamMember& member, const sim::BotView& view, moves::StepContext& ctx);
// The member's four controller operations.
void tick(bots::TeamMember& member, sim::BotView& view, std::vector<sim::ControlInput>& out);
std::optional<sim::RadioCall> radio(bots::TeamMember& member, const sim::BotView& view);
sim::SpawnChoice spawn_choice(bots::TeamMember& member, const sim::SpawnView& view);
uint8_t flag_slot(const bots::TeamMember& member);
// Records a spot report unless the same message was reported within 0.5 s and 1 m; drops reports 30 s old.
void note_spot(bots::Team& team, const bots::SpotMessage& message, bots::Vec3 position, double time);

}  // namespace team
