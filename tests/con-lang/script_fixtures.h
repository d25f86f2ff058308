// Test doubles of the script language: scripts held in memory by normalised path, and a command handler that
// records every command it receives and answers by simple rules. Shared by the tests and the fuzz target.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "con-lang/interpreter.h"

namespace con_test {

// Scripts by normalised path; every path asked is logged.
class MemorySource : public con::SourceLoader {
 public:
  // Stores `text` (taken as bytes) under `path` exactly as given: give normalised paths.
  void add(std::string path, std::string_view text);
  std::optional<std::vector<uint8_t>> load(std::string_view path) override;

  std::vector<std::string> asked;  // every path asked, in order

 private:
  std::map<std::string, std::vector<uint8_t>, std::less<>> files_;
};

struct RecordedCommand {
  std::string object{};
  std::string method{};
  std::vector<std::string> args{};
  std::string word{};
  std::string file{};
  uint64_t line = 0;

  bool operator==(const RecordedCommand&) const = default;
};

// Answers Unknown to the object word "unknown", Failed "refused" to the method "fail", and Done to everything
// else, with `values[method]` as the value when there is one.
struct RecordingHandler {
  std::vector<RecordedCommand> commands{};
  std::map<std::string, std::string> values{};  // method → the value that Done carries

  con::HandlerResult handle(con::Command command);
};

// A command as "object.method arg arg", each argument after one blank.
std::string summary(const RecordedCommand& command);
// A diagnostic as "Kind file:line message".
std::string summary(const con::Diagnostic& diagnostic);

struct Transcript {
  std::vector<std::string> commands{};     // summaries, in the order received
  std::vector<std::string> diagnostics{};  // summaries, in the order reported
};

// Runs the script at `entry` with `args` over the scripts `files` (normalised path, text) and sums up what the
// handler received and what was reported. The handler's get answers "5".
Transcript run_scripts(const std::vector<std::pair<std::string, std::string>>& files, std::string_view entry,
                       std::vector<std::string> args = {}, con::Limits limits = {});
// One script, "main.con".
Transcript run_script(std::string_view text);

}  // namespace con_test

extern template class con::Interpreter<con_test::RecordingHandler>;
