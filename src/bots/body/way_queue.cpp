// The way searches' job queue and the names of their answers. A job leaves the queue by rotating its slot to
// the end of the used ones, so its avoid list keeps its capacity for the next job and the order of the others
// stays as it was.
#include "bots/body/way_workspace.h"

#include <algorithm>

namespace body {

std::string_view name(WayResult result) {
  switch (result) {
    case WayResult::Way: return "Way";
    case WayResult::Pending: return "Pending";
    case WayResult::NoWay: return "NoWay";
  }
  return "?";
}

std::optional<size_t> WayQueue::find(uint64_t key, GroundPoint goal) const {
  for (size_t i = 0; i < count_; ++i) {
    if (serves(slots_[i], key, goal)) return i;
  }
  return std::nullopt;
}

WayJob& WayQueue::push_back() {
  if (count_ == slots_.size()) slots_.emplace_back();
  WayJob& job = slots_[count_++];
  std::vector<GroundPoint> keep = std::move(job.avoid);
  keep.clear();
  job = WayJob{};
  job.avoid = std::move(keep);
  return job;
}

void WayQueue::remove(size_t i) {
  if (i >= count_) return;
  std::rotate(slots_.begin() + static_cast<std::ptrdiff_t>(i), slots_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
              slots_.begin() + static_cast<std::ptrdiff_t>(count_));
  --count_;
}

void WayQueue::remove_key(uint64_t key) {
  for (size_t i = count_; i-- > 0;) {
    if (slots_[i].key == key) remove(i);
  }
}

}  // namespace body
