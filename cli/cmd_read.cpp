#include "cli/commands.h"

namespace cli {

// Placeholder until the command is built.
void AddReadCommand(CLI::App& /*app*/, const CliOptions& /*options*/, int& /*exitCode*/) {}

}  // namespace cli
