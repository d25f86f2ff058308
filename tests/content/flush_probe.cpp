// A library preloaded into corvalisk-content by the flush test (Linux only): it passes fsync, fdatasync and
// rename through to the C library and notes each call, in order, in the file that CORVALISK_PROBE_LOG names,
// one line each: "fsync <path of the descriptor>" or "rename <from> <to>".
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void note(const char* what, const char* a, const char* b) {
  const char* log = std::getenv("CORVALISK_PROBE_LOG");
  if (log == nullptr) return;
  char line[8400];
  int n = std::snprintf(line, sizeof line, "%s %s %s\n", what, a, b);
  if (n <= 0) return;
  int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = ::write(fd, line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
  (void)written;
  ::close(fd);
}

void note_fd(const char* what, int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  ssize_t n = ::readlink(link, path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  note(what, path, "");
}

template <class F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static auto next = real<int (*)(int)>("fsync");
  int r = next(fd);
  if (r == 0) note_fd("fsync", fd);
  return r;
}

int fdatasync(int fd) {
  static auto next = real<int (*)(int)>("fdatasync");
  int r = next(fd);
  if (r == 0) note_fd("fsync", fd);
  return r;
}

int rename(const char* from, const char* to) {
  static auto next = real<int (*)(const char*, const char*)>("rename");
  note("rename", from, to);
  return next(from, to);
}

}  // extern "C"
