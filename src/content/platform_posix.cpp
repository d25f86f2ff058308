// The POSIX side of the content manager's platform layer. There is no console process list and there are no
// drive letters here; children are started with posix_spawn and read through a pipe.
#include "content/platform.h"
#include "content/platform_internal.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

extern char** environ;

namespace content::platform {

bool owns_console() { return false; }

std::optional<std::filesystem::path> program_path() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return p;
}

std::vector<std::filesystem::path> drive_roots() { return {}; }

namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

base::IoResult<ChildOutput> run_child(const std::string& program, const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return tl::unexpected(base::os_error(errno));
  Fd read_end{pipe_fds[0]};
  Fd write_end{pipe_fds[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, write_end.fd, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return tl::unexpected(base::os_error(rc));
  ::close(write_end.fd);
  write_end.fd = -1;

  ChildOutput result;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(read_end.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size_t room = MAX_CHILD_OUTPUT_BYTES - result.out.size();
    result.out.append(buf, std::min(room, static_cast<size_t>(n)));
    // Past the cap the rest is read and dropped, so the child is never stuck on a full pipe.
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return tl::unexpected(base::os_error(errno));
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

base::IoResult<void> replace_file(const std::filesystem::path& link_or_file, std::string_view text,
                                  const BeforeRename& before_rename) {
  // A link (a configuration kept in a folder of dotfiles, say) stays a link: the file it names is replaced.
  std::filesystem::path path = follow_links(link_or_file);
  std::filesystem::path folder = path.parent_path();
  // A file we may not write is refused as a plain write would refuse it, though the rename would go through.
  if (struct stat target {}; ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
    Fd probe{::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)};
    if (probe.fd < 0) return tl::unexpected(base::os_error(errno));
  }
  remove_stale_temporaries(path);
  std::string pattern = (path.string() + ".tmp.XXXXXX");
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return tl::unexpected(base::os_error(errno));
  std::filesystem::path temporary = pattern;
  Fd file{fd};
  auto fail = [&](int err) -> base::IoResult<void> {
    ::unlink(temporary.c_str());
    return tl::unexpected(base::os_error(err));
  };
  // mkostemp makes the file private; the new file takes the old one's permissions, or the usual ones for a new
  // file of the user's.
  struct stat old {};
  mode_t mode = 0;
  if (::stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd, mode) != 0) return fail(errno);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    file.fd = -1;
    return fail(errno);
  }
  file.fd = -1;
  if (before_rename) before_rename(temporary);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
  // The rename itself reaches the disk with the folder's own flush; a folder that cannot be opened for it
  // still holds the new file.
  Fd dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
  return {};
}

}  // namespace content::platform
