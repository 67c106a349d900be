#include <cerrno>

#include "loader/app/loader_commands.h"

namespace loader {

// A port the user may not open looks like an absent one in the log; say what to do.
void LoaderCommands::LogPortPermissionHint() {
    int error = devices_.serialPort.LastOpenError();
    if (error != EACCES && error != EPERM) {
        return;
    }
    view_.LogProgress("\r\n ===> Permission denied on " + transport_.PortName() +
                      ": add your user to the \"dialout\" group (sudo usermod -aG dialout "
                      "$USER), then log in again.");
}

}  // namespace loader
