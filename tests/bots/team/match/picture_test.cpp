// The side's picture: events weighed by kind once per id and second, deaths seen between two close passes, and
// the death spots of the last 20 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bots/team/picture.h"

namespace {

using bots::ThreatKind;
using bots::Vec3;

// Two tables drive note_event and death_spots on small hand-made states. Each event row starts
// from a new two-flag picture, feeds its events in order, then reads the presence at both flags
// and the stamps left behind. Flag 1 lies 1000 m away, out of reach of the events, so its presence
// must stay exactly zero. The death rows instead write a side's recent deaths directly and ask for
// the spots at time 100.
bots::Picture two_flags() {
  bots::Picture p;
  p.flags = {Vec3{0, 0, 0}, Vec3{1000, 0, 0}};
  p.presence = {0, 0};
  return p;
}

TEST(PictureEvents, AnEventAddsByKindAndDistanceOncePerIdAndSecond) {
  struct Event {
    double time;
    uint64_t id;
    Vec3 at;
    ThreatKind kind;
  };
  struct Case {
    std::string name;
    std::vector<Event> events;
    float flag0;
  };
  // Armour gives 0.05109 at 75 m and nothing at 150 m. Seconds are whole clock seconds, not gaps:
  // 10.9 and 11.0 both count although 0.1 s apart, while 10.2 and 10.9 fall in the same one.
  const std::vector<Case> cases = {
      {"armour 75 m from a flag", {{10.2, 1, {75, 0, 0}, ThreatKind::Armour}}, 0.05109f},
      {"a foot attacker at the flag", {{10.2, 1, {0, 0, 0}, ThreatKind::Foot}}, 0.03406f},
      {"a vehicle 75 m away", {{10.2, 1, {0, 0, 75}, ThreatKind::Vehicle}}, 0.01703f},
      {"an air attack adds nothing", {{10.2, 1, {0, 0, 0}, ThreatKind::Air}}, 0},
      {"150 m away adds nothing", {{10.2, 1, {150, 0, 0}, ThreatKind::Armour}}, 0},
      {"the same id within a second counts once, whatever its kind",
       {{10.2, 1, {0, 0, 0}, ThreatKind::Air}, {10.9, 1, {0, 0, 0}, ThreatKind::Armour}}, 0},
      {"the next second counts again",
       {{10.9, 1, {0, 0, 0}, ThreatKind::Foot}, {11.0, 1, {0, 0, 0}, ThreatKind::Foot}}, 2 * 0.03406f},
      {"another id in the same second counts",
       {{10.2, 1, {0, 0, 0}, ThreatKind::Foot}, {10.2, 2, {0, 0, 0}, ThreatKind::Foot}}, 2 * 0.03406f},
  };
  for (const Case& c : cases) {
    bots::Picture p = two_flags();
    for (const Event& e : c.events) picture::note_event(p, e.time, e.id, e.at, e.kind);
    EXPECT_NEAR(p.presence[0], c.flag0, 1e-6) << c.name;
    EXPECT_EQ(p.presence[1], 0.0f) << c.name;
    // Events that add nothing leave a stamp too, which is how the air event at 10.2 uses up id 1's
    // second before the armour event at 10.9.
    EXPECT_FALSE(p.stamps.empty()) << c.name;
  }
}

TEST(PictureEvents, APictureWithoutFlagsTakesEventsWithoutPresence) {
  bots::Picture p;
  picture::note_event(p, 3, 1, {0, 0, 0}, ThreatKind::Armour);
  EXPECT_TRUE(p.presence.empty());
  EXPECT_EQ(p.stamps.size(), 1u);
}

TEST(DeathSpots, ClustersOfTwoOrMoreRecentDeathsInTheOrderFound) {
  struct Case {
    std::string name;
    std::vector<std::pair<double, Vec3>> deaths;
    std::vector<std::pair<float, float>> spots;
  };
  // A death at 80 is exactly 20 s old and already out. In the last row 0 and 8 join, giving (0 +
  // 8) / 2 = 4; the death at 16 is 8 m from the second, but that one is taken, so it stays single
  // and makes no spot.
  const std::vector<Case> cases = {
      {"two deaths 5 m apart: their midpoint", {{95, {0, 0, 0}}, {96, {5, 0, 0}}}, {{2.5f, 0}}},
      {"a single death makes none", {{95, {0, 0, 0}}}, {}},
      {"a death 20 s old is gone", {{80, {0, 0, 0}}, {96, {5, 0, 0}}}, {}},
      {"a fifth cluster goes",
       {{91, {0, 0, 0}}, {91, {2, 0, 0}}, {92, {100, 0, 0}}, {92, {102, 0, 0}}, {93, {200, 0, 0}},
        {93, {202, 0, 0}}, {94, {300, 0, 0}}, {94, {302, 0, 0}}, {95, {400, 0, 0}}, {95, {402, 0, 0}}},
       {{1, 0}, {101, 0}, {201, 0}, {301, 0}}},
      {"a cluster's later deaths start none of their own",
       {{95, {0, 0, 0}}, {96, {8, 0, 0}}, {97, {16, 0, 0}}}, {{4, 0}}},
  };
  for (const Case& c : cases) {
    bots::Team t = team::new_team(bots::fixed_team_switches());
    t.recent_deaths = c.deaths;
    const auto got = picture::death_spots(t, 100);
    for (size_t i = 0; i < got.size(); ++i) {
      if (i >= c.spots.size()) {
        EXPECT_FALSE(got[i]) << c.name << " slot " << i;
        continue;
      }
      // Ends the test on an empty slot, which the lines below could not dereference.
      ASSERT_TRUE(got[i]) << c.name << " slot " << i;
      EXPECT_NEAR((*got[i])[0], c.spots[i].first, 1e-4) << c.name;
      EXPECT_NEAR((*got[i])[1], c.spots[i].second, 1e-4) << c.name;
    }
  }
}

}  // namespace
