// Stage 9: watershed regions. Regions are flooded from the distance field's ridges downwards two levels at a
// time, grown over the remaining spans, then small regions are dropped or merged into their neighbours and the
// ids made consecutive. The border band keeps ids with BORDER_REG set, which no region ever merges with.
#include "nav/build/navbuild.h"

#include <algorithm>

#include <fmt/format.h>

#include "nav/build/navbuild_internal.h"

namespace navbuild {

namespace {

// Gives every walkable span a region number, working on a private copy that reaches the
// heightfield's spans only at the end. build_regions goes down the distance levels; at each one
// expand_regions first lets existing regions take adjoining spans, and flood_region then starts
// new regions from what is left. Entries hold the spans waiting for a region, sorted into eight
// stacks that are refilled every eighth level step. merge_and_filter finally builds a graph of
// neighbours from the region outlines, drops and merges on that graph alone, and then rewrites the
// span numbers in one sweep.
struct Entry {
  int x;
  int z;
  int i;  // span row, or -1 once the span has its region
};

// Stands in the table at the number its spans were given. After a merge, id names the surviving
// region instead, so an entry's index and its id can differ.
struct Region {
  // Falls to 0 when the region is dropped or absorbed, which also takes it out of further merging.
  int span_count = 0;
  uint16_t id = 0;
  uint8_t area = 0;
  // True while the id still waits for its consecutive number.
  bool remap = false;
  bool visited = false;
  bool overlap = false;  // holds two spans of one column
  std::vector<int> connections;  // neighbour regions along the outline, in order; 0 for none
  std::vector<int> floors;       // regions above or below in the same columns
};

// State of one build. In reg 0 means no region yet, and both lists have one value per span.
struct Work {
  CompactHeightfield& chf;
  std::vector<uint16_t> reg;
  std::vector<uint16_t> dist;  // distance from the region's seed, while growing
};

// The upper bounds are exclusive. Later calls overwrite earlier ones, so where two border bands
// cross, the corner takes the id painted last.
void paint_rect(Work& wk, int minx, int maxx, int minz, int maxz, uint16_t id) {
  const CompactHeightfield& chf = wk.chf;
  for (int z = minz; z < maxz; ++z) {
    for (int x = minx; x < maxx; ++x) {
      const CompactCell& c = chf.cells[x + z * chf.width];
      for (uint32_t i = c.first, ni = c.first + c.count; i < ni; ++i) {
        if (chf.areas[i] != NULL_AREA) wk.reg[i] = id;
      }
    }
  }
}

// Puts each span without a region, at or above the levels this round covers, into the stack of its level.
void sort_by_level(Work& wk, int start_level, std::vector<Entry> (&stacks)[8]) {
  const CompactHeightfield& chf = wk.chf;
  // Halving puts two distance levels into each stack. With start_level 20, a span at distance 17
  // goes to stack 10 - 8 = 2, one at 25 gives -2 and goes to stack 0, and one at 3 gives 9 and
  // waits for a later refill.
  start_level >>= 1;
  for (auto& s : stacks) s.clear();
  for (int z = 0; z < chf.height; ++z) {
    for (int x = 0; x < chf.width; ++x) {
      const CompactCell& c = chf.cells[x + z * chf.width];
      for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
        if (chf.areas[i] == NULL_AREA || wk.reg[i] != 0) continue;
        const int level = chf.dist[i] >> 1;
        int sid = start_level - level;
        if (sid >= 8) continue;
        if (sid < 0) sid = 0;
        stacks[sid].push_back({x, z, i});
      }
    }
  }
}

// Hands spans that found no region at one level on to the next, so that they get another chance
// there.
void append_stack(const Work& wk, const std::vector<Entry>& src, std::vector<Entry>& dst) {
  for (const Entry& e : src) {
    if (e.i < 0 || wk.reg[e.i] != 0) continue;
    dst.push_back(e);
  }
}

// Grows existing regions into the waiting spans. With fill_stack the stack is collected anew from
// all free spans at or above level; otherwise the given stack is used, and entries that gained a
// region since they were stacked are struck out first. Struck entries stay in the stack with i =
// -1, and callers must skip them.
void expand_regions(Work& wk, int max_iter, int level, std::vector<Entry>& stack, bool fill_stack,
                    std::vector<int>& dirty) {
  const CompactHeightfield& chf = wk.chf;
  if (fill_stack) {
    stack.clear();
    for (int z = 0; z < chf.height; ++z) {
      for (int x = 0; x < chf.width; ++x) {
        const CompactCell& c = chf.cells[x + z * chf.width];
        for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
          if (chf.dist[i] >= level && wk.reg[i] == 0 && chf.areas[i] != NULL_AREA) stack.push_back({x, z, i});
        }
      }
    }
  } else {
    for (Entry& e : stack) {
      if (e.i >= 0 && wk.reg[e.i] != 0) e.i = -1;
    }
  }
  int iter = 0;
  while (!stack.empty()) {
    size_t failed = 0;
    dirty.clear();
    for (Entry& e : stack) {
      if (e.i < 0) {
        ++failed;
        continue;
      }
      int r = wk.reg[e.i];
      int d2 = 0xFFFF;
      const uint8_t area = chf.areas[e.i];
      for (int dir = 0; dir < 4; ++dir) {
        if (get_con(chf.spans[e.i], dir) == NOT_CONNECTED) continue;
        const int ai = neighbour_row(chf, e.x, e.z, e.i, dir);
        if (chf.areas[ai] != area) continue;
        // Takes the region of the neighbour closest to its seed, each step counting 2. With
        // neighbours at 4 and 2, the span joins the one at 2 and gets distance 4 itself. Border
        // regions never grow, and a span never joins across a change of area.
        if (wk.reg[ai] > 0 && (wk.reg[ai] & BORDER_REG) == 0 && wk.dist[ai] + 2 < d2) {
          r = wk.reg[ai];
          d2 = wk.dist[ai] + 2;
        }
      }
      if (r != 0) {
        dirty.push_back(e.i);
        dirty.push_back(r);
        dirty.push_back(d2);
        e.i = -1;
      } else {
        ++failed;
      }
    }
    // Written after the pass, so that a region grows by one step per pass whatever the order of the stack.
    for (size_t k = 0; k < dirty.size(); k += 3) {
      wk.reg[dirty[k]] = static_cast<uint16_t>(dirty[k + 1]);
      wk.dist[dirty[k]] = static_cast<uint16_t>(dirty[k + 2]);
    }
    // Struck entries count as failed too, so this is true once a pass has placed nothing.
    if (failed == stack.size()) break;
    // The pass limit holds only above level 0. At level 0 growth goes on until no span can be
    // reached.
    if (level > 0) {
      ++iter;
      if (iter >= max_iter) break;
    }
  }
}

// Spreads region r from the seed over connected spans of the same area, down to two levels below
// the given one. Returns false when not even one span could be kept, and the caller then uses the
// number again.
bool flood_region(Work& wk, const Entry& seed, int level, uint16_t r, std::vector<Entry>& stack) {
  const CompactHeightfield& chf = wk.chf;
  const uint8_t area = chf.areas[seed.i];
  stack.clear();
  stack.push_back(seed);
  wk.reg[seed.i] = r;
  wk.dist[seed.i] = 0;
  const int lev = level >= 2 ? level - 2 : 0;
  int count = 0;
  while (!stack.empty()) {
    const Entry back = stack.back();
    stack.pop_back();
    const int ci = back.i;
    const CompactSpan& cs = chf.spans[ci];
    // A span touching another region (straight or diagonally) stays free: it becomes the watershed line.
    int ar = 0;
    for (int dir = 0; dir < 4 && ar == 0; ++dir) {
      if (get_con(cs, dir) == NOT_CONNECTED) continue;
      const int ax = back.x + dir_offset_x(dir);
      const int az = back.z + dir_offset_y(dir);
      const int ai = neighbour_row(chf, back.x, back.z, ci, dir);
      if (chf.areas[ai] != area) continue;
      const int nr = wk.reg[ai];
      if (nr & BORDER_REG) continue;
      if (nr != 0 && nr != r) {
        ar = nr;
        break;
      }
      // Turning once more from each straight neighbour reaches the diagonal ones, so the four
      // directions cover all eight.
      const int dir2 = (dir + 1) & 3;
      if (get_con(chf.spans[ai], dir2) != NOT_CONNECTED) {
        const int ai2 = neighbour_row(chf, ax, az, ai, dir2);
        if (chf.areas[ai2] != area) continue;
        const int nr2 = wk.reg[ai2];
        if (nr2 != 0 && nr2 != r) {
          ar = nr2;
          break;
        }
      }
    }
    if (ar != 0) {
      // The span had its number since it was pushed and now gives it back. It is neither counted
      // nor spread from.
      wk.reg[ci] = 0;
      continue;
    }
    ++count;
    for (int dir = 0; dir < 4; ++dir) {
      if (get_con(cs, dir) == NOT_CONNECTED) continue;
      const int ai = neighbour_row(chf, back.x, back.z, ci, dir);
      if (chf.areas[ai] != area) continue;
      if (chf.dist[ai] >= lev && wk.reg[ai] == 0) {
        // Numbered when pushed, not when popped, so that a span already waiting is not pushed
        // again.
        wk.reg[ai] = r;
        wk.dist[ai] = 0;
        stack.push_back({back.x + dir_offset_x(dir), back.z + dir_offset_y(dir), ai});
      }
    }
  }
  return count > 0;
}

// An edge is solid where the region changes. A missing neighbour counts as region 0, so the rim of
// the field is solid for any span that has a region.
bool is_solid_edge(const Work& wk, int x, int z, int i, int dir) {
  int r = 0;
  if (get_con(wk.chf.spans[i], dir) != NOT_CONNECTED) r = wk.reg[neighbour_row(wk.chf, x, z, i, dir)];
  return r != wk.reg[i];
}

// Treats the list as a ring, comparing the last entry with the first. 1 2 2 1 loses a 2 and then
// the final 1, leaving 1 2.
void remove_adjacent_duplicates(std::vector<int>& c) {
  for (size_t j = 0; j < c.size() && c.size() > 1;) {
    const size_t nj = (j + 1) % c.size();
    if (c[j] == c[nj]) {
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(j));
    } else {
      ++j;
    }
  }
}

// Walks the outline of the region of span i, starting at its solid edge dir, and lists the regions met along it.
void walk_region_outline(const Work& wk, int x, int z, int i, int dir, std::vector<int>& cont) {
  const CompactHeightfield& chf = wk.chf;
  const int start_dir = dir;
  const int start_i = i;
  int cur_reg = 0;
  if (get_con(chf.spans[i], dir) != NOT_CONNECTED) cur_reg = wk.reg[neighbour_row(chf, x, z, i, dir)];
  cont.push_back(cur_reg);
  int iter = 0;
  // The cap bounds the walk should it not come back to its start.
  while (++iter < 40000) {
    const CompactSpan& s = chf.spans[i];
    if (is_solid_edge(wk, x, z, i, dir)) {
      int r = 0;
      if (get_con(s, dir) != NOT_CONNECTED) r = wk.reg[neighbour_row(chf, x, z, i, dir)];
      if (r != cur_reg) {
        cur_reg = r;
        cont.push_back(cur_reg);
      }
      // At a solid edge the walk turns to the next side of the same span; otherwise it steps
      // across and turns back one side. This keeps the outline on the same hand all the way round.
      dir = (dir + 1) & 3;
    } else {
      if (get_con(s, dir) == NOT_CONNECTED) return;
      const int ni = neighbour_row(chf, x, z, i, dir);
      x += dir_offset_x(dir);
      z += dir_offset_y(dir);
      i = ni;
      dir = (dir + 3) & 3;
    }
    // Both span and direction must match, since an outline can pass through one span several times
    // by different sides.
    if (start_i == i && start_dir == dir) break;
  }
  // The walk may start in the middle of a stretch, so its first and last entries can name the same
  // region.
  if (cont.size() > 1) remove_adjacent_duplicates(cont);
}

void add_unique_floor(Region& reg, int n) {
  if (std::find(reg.floors.begin(), reg.floors.end(), n) == reg.floors.end()) reg.floors.push_back(n);
}

// Looks only at the lists of a, so callers ask both ways round. Two separate stretches of contact
// would enclose whatever lies between them, and a region above or below would make the result
// overlap itself.
bool can_merge(const Region& a, const Region& b) {
  if (a.area != b.area) return false;
  int n = 0;
  for (int c : a.connections) {
    if (c == b.id) ++n;
  }
  if (n > 1) return false;
  return std::find(a.floors.begin(), a.floors.end(), b.id) == a.floors.end();
}

// Lets a absorb b by splicing the two outlines where they meet. If region 1 has 0 2 5 and region 2
// has 0 1 7, the walk after the contact gives 5 0 from the first and 7 0 from the second, together
// 5 0 7 0. Returns false, with nothing changed, when either does not list the other. The id of b
// is left for the caller to update.
bool merge_regions(Region& a, Region& b) {
  const int aid = a.id;
  const int bid = b.id;
  const std::vector<int> acon = a.connections;
  const std::vector<int>& bcon = b.connections;
  const auto ia = std::find(acon.begin(), acon.end(), bid);
  if (ia == acon.end()) return false;
  const auto ib = std::find(bcon.begin(), bcon.end(), aid);
  if (ib == bcon.end()) return false;
  const size_t insa = static_cast<size_t>(ia - acon.begin());
  const size_t insb = static_cast<size_t>(ib - bcon.begin());
  a.connections.clear();
  for (size_t i = 0, ni = acon.size(); i + 1 < ni; ++i) a.connections.push_back(acon[(insa + 1 + i) % ni]);
  for (size_t i = 0, ni = bcon.size(); i + 1 < ni; ++i) a.connections.push_back(bcon[(insb + 1 + i) % ni]);
  remove_adjacent_duplicates(a.connections);
  for (int f : b.floors) add_unique_floor(a, f);
  a.span_count += b.span_count;
  b.span_count = 0;
  b.connections.clear();
  return true;
}

void replace_neighbour(Region& reg, int old_id, int new_id) {
  bool changed = false;
  for (int& c : reg.connections) {
    if (c == old_id) {
      c = new_id;
      changed = true;
    }
  }
  for (int& f : reg.floors) {
    if (f == old_id) f = new_id;
  }
  // Stretches that were separate neighbours may now name the same region side by side and must
  // become one, or can_merge would count two contacts.
  if (changed) remove_adjacent_duplicates(reg.connections);
}

void merge_and_filter(Work& wk, int min_region_area, int merge_region_area, uint16_t& max_region_id) {
  const CompactHeightfield& chf = wk.chf;
  const int nreg = max_region_id + 1;
  std::vector<Region> regions(static_cast<size_t>(nreg));
  for (int i = 0; i < nreg; ++i) regions[i].id = static_cast<uint16_t>(i);

  // Outline neighbours and floors of every region.
  for (int z = 0; z < chf.height; ++z) {
    for (int x = 0; x < chf.width; ++x) {
      const CompactCell& c = chf.cells[x + z * chf.width];
      for (int i = static_cast<int>(c.first), ni = static_cast<int>(c.first + c.count); i < ni; ++i) {
        const int r = wk.reg[i];
        // Spans without a region and ids outside the table, which it has no entry for, are
        // skipped.
        if (r == 0 || r >= nreg) continue;
        Region& reg = regions[r];
        ++reg.span_count;
        for (int j = static_cast<int>(c.first); j < ni; ++j) {
          if (i == j) continue;
          const int floor_id = wk.reg[j];
          if (floor_id == 0 || floor_id >= nreg) continue;
          if (floor_id == r) reg.overlap = true;
          add_unique_floor(reg, floor_id);
        }
        // One outline per region is enough. The walk runs at the first span found with a solid
        // edge, and later spans add only to the count and floors.
        if (!reg.connections.empty()) continue;
        reg.area = chf.areas[i];
        int ndir = -1;
        for (int dir = 0; dir < 4; ++dir) {
          if (is_solid_edge(wk, x, z, i, dir)) {
            ndir = dir;
            break;
          }
        }
        if (ndir != -1) walk_region_outline(wk, x, z, i, ndir, reg.connections);
      }
    }
  }

  // Drops groups of connected regions too small to matter, unless they reach the tile border, where their real
  // size is unknown.
  std::vector<int> stack;
  std::vector<int> trace;
  for (int i = 0; i < nreg; ++i) {
    Region& reg = regions[i];
    if (reg.id == 0 || (reg.id & BORDER_REG) || reg.span_count == 0 || reg.visited) continue;
    bool connects_to_border = false;
    int span_count = 0;
    stack.clear();
    trace.clear();
    reg.visited = true;
    stack.push_back(i);
    while (!stack.empty()) {
      const int ri = stack.back();
      stack.pop_back();
      const Region& creg = regions[ri];
      span_count += creg.span_count;
      trace.push_back(ri);
      for (int c : creg.connections) {
        // Tested before the lookup because border ids are not indices into the table.
        if (c & BORDER_REG) {
          connects_to_border = true;
          continue;
        }
        Region& nei = regions[c];
        if (nei.visited || nei.id == 0 || (nei.id & BORDER_REG)) continue;
        stack.push_back(nei.id);
        nei.visited = true;
      }
    }
    // The size of the whole connected group counts, not that of each region. With a minimum of 8,
    // connected regions of 3 and 4 spans are both dropped, while 3 and 5 are both kept.
    if (span_count < min_region_area && !connects_to_border) {
      for (int t : trace) {
        regions[t].span_count = 0;
        regions[t].id = 0;
      }
    }
  }

  // Merges small regions into their smallest neighbour.
  int merge_count = 0;
  // A merge changes sizes and neighbours and can allow another one, so passes repeat until one
  // merges nothing. Each merge empties a region, which guarantees an end.
  do {
    merge_count = 0;
    for (int i = 0; i < nreg; ++i) {
      Region& reg = regions[i];
      if (reg.id == 0 || (reg.id & BORDER_REG) || reg.overlap || reg.span_count == 0) continue;
      const bool on_border = std::find(reg.connections.begin(), reg.connections.end(), 0) != reg.connections.end();
      // A large region is left alone only if it touches unassigned space. One enclosed by other
      // regions may still merge whatever its size.
      if (reg.span_count > merge_region_area && on_border) continue;
      int smallest = 0xFFFFFFF;
      int merge_id = reg.id;
      for (int c : reg.connections) {
        if (c & BORDER_REG) continue;
        const Region& mreg = regions[c];
        if (mreg.id == 0 || (mreg.id & BORDER_REG) || mreg.overlap) continue;
        if (mreg.span_count < smallest && can_merge(reg, mreg) && can_merge(mreg, reg)) {
          smallest = mreg.span_count;
          merge_id = mreg.id;
        }
      }
      if (merge_id == reg.id) continue;
      const int old_id = reg.id;
      if (merge_regions(regions[merge_id], reg)) {
        // Entries absorbed earlier carry old_id too and must follow to the new survivor. That
        // keeps every id pointing directly at a live entry, so the spans need no rewriting until
        // the end.
        for (Region& other : regions) {
          if (other.id == 0 || (other.id & BORDER_REG)) continue;
          if (other.id == old_id) other.id = static_cast<uint16_t>(merge_id);
          replace_neighbour(other, old_id, merge_id);
        }
        ++merge_count;
      }
    }
  } while (merge_count > 0);

  // Consecutive ids from 1.
  for (Region& reg : regions) reg.remap = reg.id != 0 && (reg.id & BORDER_REG) == 0;
  uint16_t next_id = 0;
  for (int i = 0; i < nreg; ++i) {
    if (!regions[i].remap) continue;
    const uint16_t old_id = regions[i].id;
    const uint16_t new_id = ++next_id;
    // Entries that share an id get the same new number. Ids 0 1 4 3 4 become 0 1 2 3 2.
    for (int j = i; j < nreg; ++j) {
      if (regions[j].id == old_id) {
        regions[j].id = new_id;
        regions[j].remap = false;
      }
    }
  }
  max_region_id = next_id;
  // Each span still holds its original number, which is the index of its table entry, so one
  // lookup applies all drops, merges and renumbering. Dropped regions give 0.
  for (uint16_t& r : wk.reg) {
    if ((r & BORDER_REG) == 0) r = regions[r].id;
  }
}

}  // namespace

tl::expected<void, Error> build_regions(CompactHeightfield& chf, int border_size, int min_region_area,
                                        int merge_region_area) {
  auto fail = [](std::string detail) { return tl::unexpected(Error{"regions", std::move(detail)}); };
  if (chf.dist.size() != static_cast<size_t>(chf.span_count)) return fail("the distance field was not built");
  const int w = chf.width;
  const int h = chf.height;
  Work wk{.chf = chf,
          .reg = std::vector<uint16_t>(static_cast<size_t>(chf.span_count), 0),
          .dist = std::vector<uint16_t>(static_cast<size_t>(chf.span_count), 0)};
  std::vector<Entry> stacks[8];
  for (auto& s : stacks) s.reserve(256);
  std::vector<Entry> stack;
  std::vector<int> dirty;

  uint32_t region_id = 1;
  // Rounds up to an even level, as the loop goes down in steps of two. A maximum of 7 gives 8, and
  // the rounds then run at 6, 4, 2 and 0.
  int level = (chf.max_distance + 1) & ~1;
  constexpr int EXPAND_ITERS = 8;
  // A band as wide as the field covers all of it and a negative one is none; the later stages take twice the
  // band from the field's width, which must not overflow.
  border_size = std::clamp(border_size, 0, std::max(w, h));
  if (border_size > 0) {
    const int bw = std::min(w, border_size);
    const int bh = std::min(h, border_size);
    paint_rect(wk, 0, bw, 0, h, static_cast<uint16_t>(region_id++ | BORDER_REG));
    paint_rect(wk, w - bw, w, 0, h, static_cast<uint16_t>(region_id++ | BORDER_REG));
    paint_rect(wk, 0, w, 0, bh, static_cast<uint16_t>(region_id++ | BORDER_REG));
    paint_rect(wk, 0, w, h - bh, h, static_cast<uint16_t>(region_id++ | BORDER_REG));
  }
  chf.border_size = border_size;

  int sid = -1;
  while (level > 0) {
    level = level >= 2 ? level - 2 : 0;
    sid = (sid + 1) & 7;
    // Every eighth step sorts the free spans afresh; the steps between add what the previous stack
    // could not place.
    if (sid == 0) {
      sort_by_level(wk, level, stacks);
    } else {
      append_stack(wk, stacks[sid - 1], stacks[sid]);
    }
    // Growing comes before flooding, so a span that an existing region can reach does not start a
    // region of its own.
    expand_regions(wk, EXPAND_ITERS, level, stacks[sid], false, dirty);
    for (const Entry& e : stacks[sid]) {
      // Skips spans taken by the growth above or by a region flooded earlier in this same loop.
      if (e.i < 0 || wk.reg[e.i] != 0) continue;
      if (flood_region(wk, e, level, static_cast<uint16_t>(region_id), stack)) {
        if (region_id == 0xFFFF) return fail("more than 65534 regions");
        ++region_id;
      }
    }
  }
  // Collects whatever is still free at any level and grows regions over it until nothing more can
  // be reached.
  expand_regions(wk, EXPAND_ITERS * 8, 0, stack, true, dirty);

  uint16_t max_region_id = static_cast<uint16_t>(region_id);
  merge_and_filter(wk, min_region_area, merge_region_area, max_region_id);
  chf.max_regions = max_region_id;
  // The spans get their regions only here, so a failure above leaves them as they were.
  for (int i = 0; i < chf.span_count; ++i) chf.spans[i].reg = wk.reg[i];
  return {};
}

}  // namespace navbuild
