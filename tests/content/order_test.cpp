// The orders users see: names by full Unicode lower-casing compared as UTF-8 bytes, packs by catalog position
// then path, stable for equal keys; moving a pack up and down.
#include "content/order.h"

#include <gtest/gtest.h>

namespace packs {
namespace {

TEST(NameOrder, SortsByLowerCasedUtf8Bytes) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  // "Ä" lower-cases to the bytes C3 A4, and C3 is above "z" (7A), so it lands after "zulu" and not
  // beside "a". A name that is the start of another comes first: "mod" before "mod2".
  const Case cases[] = {
      {{"Zeta", "alpha", "Beta"}, {"alpha", "Beta", "Zeta"}},
      {{"mod2", "mod"}, {"mod", "mod2"}},
      {{"\xC3\x84rger", "zulu", "Apfel"}, {"Apfel", "zulu", "\xC3\x84rger"}},
      // Full lower-casing: "Ä" and "ä" are one key, so the sort keeps their order of arrival.
      {{"\xC3\xA4x", "\xC3\x84x", "B"}, {"B", "\xC3\xA4x", "\xC3\x84x"}},
      {{"b", "A", "a", "B"}, {"A", "a", "b", "B"}},
      {{"XPack2", "bf1942", "XPack1", "DC_Final", "DesertCombat"},
       {"bf1942", "DC_Final", "DesertCombat", "XPack1", "XPack2"}},
  };
  for (const Case& c : cases) {
    // Sorted in place, so each case works on a copy and c.in stays as it was for the failure
    // message.
    std::vector<std::string> items = c.in;
    // The key is a view into the element itself. Taking the string by reference matters: by value,
    // the view would point into a parameter that is already gone.
    sort_by_name(items, [](const std::string& s) -> std::string_view { return s; });
    EXPECT_EQ(items, c.out) << c.in[0];
  }
}

TEST(FolderListOrder, LowerCasedPathTextStable) {
  // "/c/A" and "/c/a" have the same key, so they must stay in the order they have here.
  std::vector<std::filesystem::path> folders = {"/c/b", "/c/A", "/c/a", "/c/\xC3\x84", "/c/Z"};
  sort_folder_list(folders);
  EXPECT_EQ(folders, (std::vector<std::filesystem::path>{"/c/A", "/c/a", "/c/b", "/c/Z", "/c/\xC3\x84"}));
}

TEST(PackOrder, CatalogPositionThenPath) {
  // The paths run against the positions: "/z/hd" at 9 must still come before "/a/x" at 11, so
  // position decides before path.
  const PackKey base{.catalog_position = 9, .lower_path = "/z/hd"};
  const PackKey xpack{.catalog_position = 11, .lower_path = "/a/x"};
  // Keys without a catalog position go after those that have one, and sort by path among
  // themselves.
  const PackKey alpha{.lower_path = "/c/alpha"};
  const PackKey b{.lower_path = "/c/b"};
  std::vector<PackKey> keys = {b, alpha, xpack, base};
  std::stable_sort(keys.begin(), keys.end(), pack_before);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].lower_path, "/z/hd");
  EXPECT_EQ(keys[1].lower_path, "/a/x");
  EXPECT_EQ(keys[2].lower_path, "/c/alpha");
  EXPECT_EQ(keys[3].lower_path, "/c/b");
  // The standard sorts need a strict ordering: a key never comes before itself, and of two
  // different keys only one comes before the other.
  EXPECT_FALSE(pack_before(alpha, alpha));
  EXPECT_FALSE(pack_before(alpha, base));
  EXPECT_TRUE(pack_before(base, alpha));
}

TEST(PackMoves, UpAndDownExchangeNeighboursAndStopAtTheEnds) {
  struct Case {
    bool up;
    size_t index;
    std::vector<int> out;
    bool changed;
  };
  // Moving index 0 up or index 2 down has no neighbour to exchange with, so the list stays and the
  // answer is false. Up from 1 and down from 0 are the same exchange and both give 2, 1, 3.
  const Case cases[] = {
      {true, 0, {1, 2, 3}, false},  {true, 1, {2, 1, 3}, true},  {true, 2, {1, 3, 2}, true},
      {false, 2, {1, 2, 3}, false}, {false, 0, {2, 1, 3}, true}, {false, 1, {1, 3, 2}, true},
  };
  for (const Case& c : cases) {
    std::vector<int> list = {1, 2, 3};
    bool changed = c.up ? move_up(list, c.index) : move_down(list, c.index);
    EXPECT_EQ(list, c.out) << c.up << c.index;
    EXPECT_EQ(changed, c.changed) << c.up << c.index;
  }
}

}  // namespace
}  // namespace packs
