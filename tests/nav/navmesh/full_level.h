// Whether this build can afford the demo level's full mesh (4096 tiles) in a test: under the sanitizers one build
// takes many minutes, so those builds leave it to the plain and the Windows builds, and the smaller levels of the
// other tests cover the same code there, workers included.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NAVMESH_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define NAVMESH_TESTS_SANITIZED 1
#endif
#endif

namespace navmesh_tests {
#ifdef NAVMESH_TESTS_SANITIZED
inline constexpr bool FULL_DEMO_BUILDS = false;
#else
inline constexpr bool FULL_DEMO_BUILDS = true;
#endif
}  // namespace navmesh_tests
