// The in-memory script source and the recording handler of the script language's tests, and the one
// instantiation of the interpreter for that handler.
#include "script_fixtures.h"

#include <fmt/format.h>

namespace con_test {

// Adding a path a second time replaces its text. The bytes are copied, so the caller's view may
// end after the call.
void MemorySource::add(std::string path, std::string_view text) {
  files_.insert_or_assign(std::move(path), std::vector<uint8_t>(text.begin(), text.end()));
}

// The path is logged before the lookup, so `asked` also holds paths that were not found. The
// caller gets a copy of the stored bytes.
std::optional<std::vector<uint8_t>> MemorySource::load(std::string_view path) {
  asked.emplace_back(path);
  auto it = files_.find(path);
  if (it == files_.end()) return std::nullopt;
  return it->second;
}

// Records first and answers afterwards, so refused and unknown commands are in the list too. The
// arguments are moved out of the command; the answer below depends on the object and method alone.
con::HandlerResult RecordingHandler::handle(con::Command command) {
  commands.push_back(RecordedCommand{.object = command.object,
                                     .method = command.method,
                                     .args = std::move(command.args),
                                     .word = std::string(command.word),
                                     .file = std::string(command.file),
                                     .line = command.line});
  // The object is tested before the method, so unknown.fail answers Unknown and not Failed.
  if (command.object == "unknown") return con::Unknown{};
  if (command.method == "fail") return con::Failed{"refused"};
  auto it = values.find(command.method);
  if (it != values.end()) return con::Done{it->second};
  return con::Done{};
}

// An empty argument still adds its blank: object a, method b and one empty argument give "a.b "
// with a blank at the end.
std::string summary(const RecordedCommand& command) {
  std::string out = command.object + "." + command.method;
  for (const std::string& arg : command.args) out += " " + arg;
  return out;
}

std::string summary(const con::Diagnostic& diagnostic) {
  return fmt::format("{} {}:{} {}", con::name(diagnostic.kind), diagnostic.file, diagnostic.line, diagnostic.message);
}

// The interpreter is given the handler as a temporary, so the recorded commands are read back
// through interpreter.handler(). Both lists are turned into strings before the interpreter and the
// source go out of scope.
Transcript run_scripts(const std::vector<std::pair<std::string, std::string>>& files, std::string_view entry,
                       std::vector<std::string> args, con::Limits limits) {
  MemorySource source;
  for (const auto& [path, text] : files) source.add(path, text);
  con::Interpreter<RecordingHandler> interpreter(RecordingHandler{.values = {{"get", "5"}}}, source, limits);
  interpreter.run_file(entry, std::move(args));
  Transcript transcript;
  for (const RecordedCommand& command : interpreter.handler().commands) transcript.commands.push_back(summary(command));
  for (const con::Diagnostic& diagnostic : interpreter.diagnostics())
    transcript.diagnostics.push_back(summary(diagnostic));
  return transcript;
}

Transcript run_script(std::string_view text) { return run_scripts({{"main.con", std::string(text)}}, "main.con"); }

}  // namespace con_test

// The header declares this instantiation extern, so files that include it rely on the definition
// here; without it their uses of the interpreter's non-inline members would not link.
template class con::Interpreter<con_test::RecordingHandler>;
