// Runs the built corvalisk-content program as a child process with a fixed environment, in a given working
// folder, and collects its standard output, standard error and exit code.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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

// `scratch` holds the captured streams; `env` is the child's whole environment.
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env, const std::filesystem::path& cwd,
                              const std::filesystem::path& scratch, const std::string& input = "") {
  std::filesystem::path out_path = scratch / "stdout", err_path = scratch / "stderr", in_path = scratch / "stdin";
  std::ofstream(in_path, std::ios::binary) << input;
  std::vector<std::string> env_texts;
  for (const auto& [k, v] : env) env_texts.push_back(k + "=" + v);
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open(in_path.c_str(), O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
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
  run.out = slurp(out_path);
  run.err = slurp(err_path);
  return run;
}

}  // namespace content::testing
