// Runs a built program (corvalisk-content, corvalisk-fingerprints) as a child process with a fixed environment,
// in a given working folder, and collects its standard output, standard error and exit code. POSIX forks and
// execs; Windows starts it with CreateProcessW and the same redirections.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace content::testing {

struct ProgramRun {
  std::string out;
  std::string err;
  int exit_code = -1;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// How a child differs from the usual one (POSIX only; Windows children always run the usual way).
struct RunOptions {
  std::optional<std::filesystem::path> stdout_to;  // standard output goes here (/dev/full, say), not captured
  bool as_nobody = false;  // run as the unprivileged user 65534, so that file permissions hold even for root
};

inline constexpr unsigned NOBODY = 65534;

// `scratch` holds the captured streams; `env` is the child's whole environment.
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env, const std::filesystem::path& cwd,
                              const std::filesystem::path& scratch, const std::string& input = "",
                              const RunOptions& options = {}) {
  std::filesystem::path out_path = scratch / "stdout", err_path = scratch / "stderr", in_path = scratch / "stdin";
  std::ofstream(in_path, std::ios::binary) << input;
#ifdef _WIN32
  (void)options;
  // Our texts are UTF-8; a plain char path would be read in the ANSI code page.
  auto wide = [](const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
  };
  // Quoted as the child's C runtime splits its command line again.
  auto quoted = [](const std::wstring& arg) {
    std::wstring q = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
      backslashes = 0;
      q += c;
    }
    q.append(backslashes * 2, L'\\');
    return q + L"\"";
  };
  std::wstring exe = std::filesystem::path(program).wstring();
  if (std::filesystem::path(exe).extension().empty()) exe += L".exe";
  std::wstring line = quoted(exe);
  for (const std::string& a : args) line += L" " + quoted(wide(a));
  // The environment is the given one, plus the system folder's variables that Windows itself needs to start a
  // program, when the caller did not set them.
  std::map<std::string, std::string> all = env;
  for (const char* name : {"SystemRoot", "windir"}) {
    wchar_t value[1024];
    DWORD n = GetEnvironmentVariableW(wide(name).c_str(), value, 1024);
    if (n > 0 && n < 1024 && !all.contains(name)) all[name] = std::filesystem::path(std::wstring(value, n)).string();
  }
  std::wstring block;
  for (const auto& [k, v] : all) block += wide(k) + L"=" + wide(v) + L'\0';
  block += L'\0';
  SECURITY_ATTRIBUTES inherit{.nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = nullptr,
                              .bInheritHandle = TRUE};
  auto open = [&](const std::filesystem::path& p, bool write) {
    return CreateFileW(p.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE in = open(in_path, false), out = open(out_path, true), err = open(err_path, true);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  std::wstring folder = cwd.wstring();
  // Under Wine on a busy machine a start can fail now and then; a few tries, and the reason when none worked.
  BOOL started = FALSE;
  DWORD start_error = 0;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(200 * attempt);
    started = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                             block.data(), folder.c_str(), &startup, &process);
    if (!started) start_error = GetLastError();
  }
  for (HANDLE h : {in, out, err}) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  ProgramRun run;
  if (!started) {
    run.err = "could not start " + std::filesystem::path(exe).string() + ": Windows error " +
              std::to_string(start_error) + (out == INVALID_HANDLE_VALUE ? " (no file for its output)" : "");
    return run;
  }
  {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) run.exit_code = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
#else
  std::vector<std::string> env_texts;
  for (const auto& [k, v] : env) env_texts.push_back(k + "=" + v);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open(in_path.c_str(), O_RDONLY);
    const std::filesystem::path& out_to = options.stdout_to ? *options.stdout_to : out_path;
    int out = ::open(out_to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(127);
    if (options.as_nobody && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) ::_exit(127);
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env_texts) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ProgramRun run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  run.out = options.stdout_to ? std::string() : slurp(out_path);
  run.err = slurp(err_path);
  return run;
}

}  // namespace content::testing
