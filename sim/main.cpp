// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <poll.h>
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
#include "sim/key_commands.h"
#include "sim/pty_device.h"
#include "sim/sim_options.h"

namespace {

// Long enough that a transfer in progress is not held up by saving its parts.
constexpr int kSaveAfterQuietMs = 300;

// OnStopSignal writes to the write end; Run watches the read end and stops once a byte is there.
int g_stopPipe[2] = {-1, -1};
// SIGUSR1 and SIGUSR2 arrive here as the bytes 'u' (unplug) and 'p' (plug in).
int g_plugPipe[2] = {-1, -1};

// Writes a single byte and nothing else. The pipe is non-blocking, so when it is full the write
// fails instead of blocking the handler, and a byte already waiting is enough to stop.
void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(g_stopPipe[1], &byte, 1);
}

void OnPlugSignal(int signal) {
    const char byte = signal == SIGUSR1 ? 'u' : 'p';
    [[maybe_unused]] ssize_t n = write(g_plugPipe[1], &byte, 1);
}

// Creates both pipes before any handler is installed, because the handlers write to them. SIGTERM,
// SIGINT and SIGHUP stop the device; SIGUSR1 and SIGUSR2 share OnPlugSignal, which tells them
// apart by signal number.
bool InstallSignals() {
    if (pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0 ||
        pipe2(g_plugPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction plug = action;
    plug.sa_handler = OnPlugSignal;
    // Whoever reads our output may go away; that must not end the device.
    signal(SIGPIPE, SIG_IGN);
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0 &&
           sigaction(SIGHUP, &action, nullptr) == 0 && sigaction(SIGUSR1, &plug, nullptr) == 0 &&
           sigaction(SIGUSR2, &plug, nullptr) == 0;
}

// Makes link point at target; an existing symbolic link there is replaced, anything else is
// left alone.
bool MakeLink(const std::string& link, const std::string& target, std::string& error) {
    struct stat st {};
    // lstat, not stat, so a dangling link from an earlier run is still seen as a link and
    // replaced.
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
    // readlink gives a length rather than a terminated string, so n builds the text. A link that
    // now points anywhere else is left in place.
    ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n > 0 && std::string(buffer, static_cast<size_t>(n)) == target) {
        unlink(link.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    sim::SimOptions options;
    // A result of 0 or more is the status to exit with (help, version, bad options); -1 means go
    // on and run.
    if (int code = sim::ParseSimOptions(argc, argv, options); code >= 0) {
        return code;
    }
    sim::DeviceModel device(options.config, options.faults);
    // The state file is read only when it exists. Without one, the device starts from the memories
    // the model was built with.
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
    if (!InstallSignals()) {
        std::cerr << "brontel-sim: cannot install signal handlers\n";
        return sim::kExitFailure;
    }

    sim::PtyDevice pty(device);
    if (options.verbose) {
        pty.SetTrace(&std::cerr);
    }
    // The state file follows the memories while the device runs, so whoever looks at it
    // (a demo, a script) sees what arrived without stopping the device first.
    uint64_t savedRevision = device.Memory().Revision();
    if (!options.statePath.empty()) {
        pty.SetQuietHook(kSaveAfterQuietMs, [&] {
            if (device.Memory().Revision() == savedRevision) {
                return;
            }
            // On failure savedRevision is not advanced, so the next quiet spell tries the save
            // again.
            try {
                device.Memory().Save(options.statePath);
                savedRevision = device.Memory().Revision();
            } catch (const std::system_error& e) {
                std::cerr << "brontel-sim: " << e.what() << "\n";
            }
        });
    }
    // Where the device is now, for whoever reads our output: one line per plugging in.
    auto plugIn = [&](std::string& error) {
        // Plugging in while already plugged in does nothing, so no second path is printed.
        if (pty.PluggedIn()) {
            return true;
        }
        if (!pty.PlugIn(error) ||
            (!options.linkPath.empty() && !MakeLink(options.linkPath, pty.SlavePath(), error))) {
            return false;
        }
        // std::endl flushes, so a program reading our output through a pipe sees the new path at
        // once.
        std::cout << pty.SlavePath() << std::endl;
        return true;
    };
    auto unplug = [&] {
        // After an unplug the slave path is empty, so the link is removed only while there is
        // still a slave to compare it with.
        if (!options.linkPath.empty() && pty.PluggedIn()) {
            RemoveLink(options.linkPath, pty.SlavePath());
        }
        pty.Unplug();
    };
    device.Unplug();  // plugging in powers it on
    if (!options.startUnplugged) {
        std::string error;
        if (!plugIn(error)) {
            std::cerr << "brontel-sim: " << error << "\n";
            return sim::kExitFailure;
        }
    }

    sim::ControlCommands commands;
    bool failed = false;
    // A plug that fails ends the program. It marks the failure and writes the stop byte itself, so
    // Run returns and the exit status becomes a failure.
    auto plugOrFail = [&] {
        std::string error;
        if (!plugIn(error)) {
            std::cerr << "brontel-sim: " << error << "\n";
            failed = true;
            OnStopSignal(0);
        }
    };
    commands.Add("unplug",
                 "unplug        the device goes away (its pseudo-terminal and link vanish)",
                 [&](const std::vector<std::string>&) {
                     unplug();
                     return std::string();
                 });
    commands.Add("plug",
                 "plug          the device comes back, powered on, at a new pseudo-terminal",
                 [&](const std::vector<std::string>&) {
                     plugOrFail();
                     return std::string();
                 });
    commands.Add("replug", "replug [MS]   unplug, wait MS milliseconds (1000), plug in again",
                 [&](const std::vector<std::string>& args) {
                     int ms = 1000;
                     if (!args.empty() && !sim::ParseMilliseconds(args[0], ms)) {
                         return std::string("replug takes milliseconds, 0 to 60000");
                     }
                     unplug();
                     // Waits on the stop pipe rather than sleeping, so a stop signal during the
                     // pause is not held up. poll does not consume the byte, so Run still sees it
                     // and stops. Only a timeout plugs in again; any other result leaves the
                     // device unplugged.
                     pollfd stop{g_stopPipe[0], POLLIN, 0};
                     if (poll(&stop, 1, ms) == 0) {
                         plugOrFail();
                     }
                     return std::string();
                 });

    sim::AddKeyCommands(commands, device);

    sim::ControlChannel control;
    std::vector<sim::PtyDevice::Watch> watches;
    std::string error;
    if (!options.controlPath.empty()) {
        if (!control.Open(options.controlPath, error)) {
            std::cerr << "brontel-sim: " << error << "\n";
            unplug();
            return sim::kExitFailure;
        }
        // Each line taken from the control pipe is one command. An error is printed ending in
        // exactly one newline, whether or not the command's text already had one.
        watches.push_back({control.Fd(), [&] {
                               for (const std::string& line : control.TakeLines()) {
                                   if (std::string e = commands.Run(line); !e.empty()) {
                                       std::cerr << "brontel-sim: " << e << std::flush;
                                       if (e.back() != '\n') {
                                           std::cerr << std::endl;
                                       }
                                   }
                               }
                           }});
    }
    // Signal bytes are handled in the order they arrived, at most 16 per wake, and poll wakes
    // again for any left in the pipe. Running them as commands makes a signal act exactly like the
    // matching control line.
    watches.push_back({g_plugPipe[0], [&] {
                           char signals[16];
                           ssize_t n = read(g_plugPipe[0], signals, sizeof signals);
                           for (ssize_t i = 0; i < n; ++i) {
                               commands.Run(signals[i] == 'u' ? "unplug" : "plug");
                           }
                       }});

    // Blocks until a stop byte, a device hang-up or a failure; the watches run inside it.
    sim::PtyDevice::StopReason reason = pty.Run(g_stopPipe[0], watches);
    if (reason == sim::PtyDevice::StopReason::kHungUp) {
        std::cerr << "brontel-sim: hung up\n";
    }
    control.Close();

    // A signal or a planned hang-up exits with success unless a plug failed along the way.
    int exitCode =
        reason == sim::PtyDevice::StopReason::kError || failed ? sim::kExitFailure : sim::kExitOk;
    // After a hang-up the master is closed but the slave path is still set, so the link is removed
    // here as well.
    if (!options.linkPath.empty() && !pty.SlavePath().empty()) {
        RemoveLink(options.linkPath, pty.SlavePath());
    }
    if (!options.statePath.empty()) {
        try {
            // This final save ignores the revision, so the file matches the memories at exit.
            device.Memory().Save(options.statePath);
        } catch (const std::system_error& e) {
            std::cerr << "brontel-sim: " << e.what() << "\n";
            exitCode = sim::kExitFailure;
        }
    }
    return exitCode;
}
