// One-time slots and locked caches of the level's derived data. A slot is filled once, by its first reader on
// whatever thread asks; concurrent first readers wait for that build and every reader sees the same value. A cache
// only grows; each has its own mutex, and no code holds two cache locks at once. Both are const to their readers:
// the ready flag, the locks and the map are mutable inside.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace sim {

template <class T>
class OnceSlot {
 public:
  OnceSlot() = default;
  OnceSlot(const OnceSlot&) = delete;
  OnceSlot& operator=(const OnceSlot&) = delete;

  // The slot's value, built by `build` on the first call. Concurrent first callers wait for that one build; a
  // build that throws leaves the slot empty for the next caller.
  // A mutex and a flag rather than std::call_once: where call_once rests on pthread_once (mingw-w64's winpthreads,
  // ThreadSanitizer), a build that throws never gives the once back and every later caller waits for ever.
  template <class Build>
  const T& get(Build&& build) const {
    if (ready_.load(std::memory_order_acquire)) return *value_;
    std::lock_guard lock(build_mutex_);
    if (!ready_.load(std::memory_order_relaxed)) {
      value_.emplace(std::forward<Build>(build)());
      ready_.store(true, std::memory_order_release);
    }
    return *value_;
  }

  // The value when it has been built, else null; never builds.
  const T* peek() const { return ready_.load(std::memory_order_acquire) ? &*value_ : nullptr; }

 private:
  mutable std::mutex build_mutex_;      // held by the one build
  mutable std::atomic<bool> ready_{false};  // set once value_ holds the built value
  mutable std::optional<T> value_;
};

// A map from a template name (or another text key) to a derived value, behind its own mutex. A transparent `Less`
// lets a lookup take a view of the key, so that finding a kept value builds no key.
template <class V, class Key = std::string, class Less = std::less<Key>>
class LockedCache {
 public:
  LockedCache() = default;
  LockedCache(const LockedCache&) = delete;
  LockedCache& operator=(const LockedCache&) = delete;

  // Looks the key up under the lock; on a miss computes the value without the lock (two threads may both
  // compute), then stores it, replacing whatever another thread stored meanwhile, and returns what it computed.
  template <class Compute>
  V get_or_compute(const Key& key, Compute&& compute) const {
    {
      std::lock_guard lock(mutex_);
      if (auto it = map_.find(key); it != map_.end()) return it->second;
    }
    V value = std::forward<Compute>(compute)();
    std::lock_guard lock(mutex_);
    map_.insert_or_assign(key, value);
    return value;
  }

  // The same, but computes while the lock is held, so each key is computed once. The computation must take no
  // other cache's lock.
  template <class Compute>
  V get_or_compute_locked(const Key& key, Compute&& compute) const {
    std::lock_guard lock(mutex_);
    if (auto it = map_.find(key); it != map_.end()) return it->second;
    V value = std::forward<Compute>(compute)();
    map_.emplace(key, value);
    return value;
  }

  // The stored value of a key, looked up under the lock.
  template <class K = Key>
  std::optional<V> find(const K& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = map_.find(key); it != map_.end()) return it->second;
    return std::nullopt;
  }

  // Stores a value under the lock, replacing whatever was stored under the key.
  void store(const Key& key, V value) const {
    std::lock_guard lock(mutex_);
    map_.insert_or_assign(key, std::move(value));
  }

  size_t size() const {
    std::lock_guard lock(mutex_);
    return map_.size();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::map<Key, V, Less> map_;  // grows behind the lock; readers of a const Level may fill it
};

}  // namespace sim
