#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

#include "sim/control_channel.h"
#include "sim/control_commands.h"
#include "sim/device_model.h"
#include "sim/pty_device.h"
#include "sim/sim_options.h"

namespace {

int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_stopPipe[1], &byte, 1);
}

bool InstallStopSignals() {
    if (pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Whoever reads our output may go away; that must not end the device.
    signal(SIGPIPE, SIG_IGN);
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0 &&
           sigaction(SIGHUP, &action, nullptr) == 0;
}

// Makes link point at target; an existing symbolic link there is replaced, anything else is
// left alone.
bool MakeLink(const std::string& link, const std::string& target, std::string& error) {
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = link + " exists and is not a symbolic link";
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        error = "cannot link " + link + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Removes the link only while it still points at our slave.
void RemoveLink(const std::string& link, const std::string& target) {
    char buffer[4096];
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n > 0 && std::string(buffer, static_cast<size_t>(n)) == target) {
        unlink(link.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    sim::SimOptions options;
    if (int code = sim::ParseSimOptions(argc, argv, options); code >= 0) {
        return code;
    }
    sim::DeviceModel device(options.config, options.faults);
    if (!options.statePath.empty() && access(options.statePath.c_str(), F_OK) == 0) {
        std::string error;
        if (!device.Memory().Load(options.statePath, error)) {
            std::cerr << "brontel-sim: " << error << "\n";
            return sim::kExitFailure;
        }
    }
    if (!options.statePath.empty()) {
        // Written at once too, so a state file that cannot be written is reported before the
        // device takes anything in, not after.
        try {
            device.Memory().Save(options.statePath);
        } catch (const std::system_error& e) {
            std::cerr << "brontel-sim: " << e.what() << "\n";
            return sim::kExitFailure;
        }
    }
    if (!InstallStopSignals()) {
        std::cerr << "brontel-sim: cannot install signal handlers\n";
        return sim::kExitFailure;
    }

    sim::PtyDevice pty(device);
    std::string error;
    if (!pty.Open(error)) {
        std::cerr << "brontel-sim: " << error << "\n";
        return sim::kExitFailure;
    }
    if (!options.linkPath.empty() && !MakeLink(options.linkPath, pty.SlavePath(), error)) {
        std::cerr << "brontel-sim: " << error << "\n";
        return sim::kExitFailure;
    }
    if (options.verbose) {
        pty.SetTrace(&std::cerr);
    }
    sim::ControlChannel control;
    sim::ControlCommands commands;
    sim::RegisterKeyCommands(commands, device);
    if (!options.controlPath.empty()) {
        if (!control.Open(options.controlPath, error)) {
            std::cerr << "brontel-sim: " << error << "\n";
            return sim::kExitFailure;
        }
        pty.Watch(control.Fd(), [&control, &commands] {
            for (const std::string& line : control.ReadLines()) {
                sim::ControlResult result = commands.Execute(line);
                if (!result.message.empty()) {
                    std::cerr << "brontel-sim: " << result.message << std::endl;
                }
            }
        });
    }
    std::cout << pty.SlavePath() << std::endl;

    sim::PtyDevice::StopReason reason = pty.Run(g_stopPipe[0]);
    if (reason == sim::PtyDevice::StopReason::kHungUp) {
        std::cerr << "brontel-sim: hung up\n";
    }

    int exitCode = reason == sim::PtyDevice::StopReason::kError ? sim::kExitFailure : sim::kExitOk;
    if (!options.linkPath.empty()) {
        RemoveLink(options.linkPath, pty.SlavePath());
    }
    if (!options.statePath.empty()) {
        try {
            device.Memory().Save(options.statePath);
        } catch (const std::system_error& e) {
            std::cerr << "brontel-sim: " << e.what() << "\n";
            exitCode = sim::kExitFailure;
        }
    }
    return exitCode;
}
