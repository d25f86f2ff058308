// Per-thread scratch kept from call to call, such as lists that keep their room. A thread_local object with a
// destructor is unsafe under mingw-w64's emulated thread-local storage: a thread's storage can be freed before its
// thread_local destructors run, and they then free through freed memory as the thread ends. On Windows the scratch
// is therefore made on a thread's first use and left to the process when the thread ends (one per thread that asked
// for it); elsewhere it is an ordinary thread_local object. Tag tells two scratches of one type apart.
#pragma once

namespace base {

template <class T, class Tag = T>
T& thread_scratch() {
#ifdef _WIN32
  thread_local T* scratch = nullptr;
  if (scratch == nullptr) scratch = new T();
  return *scratch;
#else
  thread_local T scratch;
  return scratch;
#endif
}

}  // namespace base
