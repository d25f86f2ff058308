// Names of the diagnostic kinds, for display and test output.
// One exhaustive switch, so that a new kind that is not named here is a compile warning.
#include "con-lang/diagnostic.h"

namespace con {

std::string_view name(DiagnosticKind kind) {
  switch (kind) {
    case DiagnosticKind::NotFound: return "NotFound";
    case DiagnosticKind::Malformed: return "Malformed";
    case DiagnosticKind::UnknownCommand: return "UnknownCommand";
    case DiagnosticKind::CommandFailed: return "CommandFailed";
    case DiagnosticKind::Unbalanced: return "Unbalanced";
    case DiagnosticKind::BadCondition: return "BadCondition";
    case DiagnosticKind::Unsupported: return "Unsupported";
    case DiagnosticKind::TooDeep: return "TooDeep";
  }
  return "?";
}

}  // namespace con
