#include "loader/app/loader_commands.h"
#include "loader/link/port_open_error.h"

namespace loader {

// A port the user may not open, or one another program holds, looks like an absent one in
// the log; say which it is and what to do.
void LoaderCommands::LogPortPermissionHint() {
    const int error = devices_.serialPort.LastOpenError();
    if (IsPortInUseError(error)) {
        view_.LogProgress("\r\n ===> " + PortInUseText(transport_.PortName()) +
                          ": close that program (a terminal, another loader) and try again.");
    } else if (IsPortPermissionError(error)) {
        view_.LogProgress("\r\n ===> Permission denied on " + transport_.PortName() +
                          ": add your user to the \"dialout\" group (sudo usermod -aG dialout "
                          "$USER), then log in again.");
    }
}

}  // namespace loader
