// SPDX-License-Identifier: GPL-3.0-or-later
// Identification and a full-size user image download over a pseudo-terminal against
// brontel-sim, with the real serial layer and the real clock. Prints the wall time of each
// and its ratio to the sum of the pauses the protocol itself prescribes (every Sleep the
// link layer asks for); the rest is line time, waiting for replies and overhead.
//
//   serial_link_bench [--sim PATH] [--baud N] [--length N] [--delay MS] [--runs N]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/progress_log.h"
#include "loader/link/device_protocol.h"
#include "loader/link/serial_port_posix.h"
#include "loader/link/serial_transport.h"
#include "loader/link/user_image_download.h"

extern char** environ;

namespace {

// The real clock, adding up what the protocol asks to sleep.
class PauseCountingClock : public common::Clock {
public:
    void Sleep(int ms) override {
        if (ms > 0) {
            SleepUntilNs(real_.NowNs() + ms * kNsPerMs);
        }
    }
    // Pauses counted from an earlier write ask for the rest of the pause only.
    void SleepUntilNs(int64_t ns) override {
        const int64_t start = real_.NowNs();
        if (ns <= start) {
            return;
        }
        pausedNs_ += ns - start;
        real_.SleepUntilNs(ns);
        sleptNs_ += real_.NowNs() - start;
    }
    int64_t NowMs() const override { return real_.NowMs(); }
    int64_t NowNs() const override { return real_.NowNs(); }
    int64_t PausedMs() const { return pausedNs_ / kNsPerMs; }
    // Time actually spent in the sleeps: more than the pauses by the timer's overshoot.
    double SleptS() const { return sleptNs_ / 1e9; }
    void Reset() {
        pausedNs_ = 0;
        sleptNs_ = 0;
    }

private:
    common::SystemClock real_;
    int64_t pausedNs_ = 0;
    int64_t sleptNs_ = 0;
};

class NullLog : public common::ProgressLog {
public:
    void LogProgress(const std::string&) override {}
};

// brontel-sim as a child process; its first stdout line is the slave's path.
class SimProcess {
public:
    bool Start(const std::string& program, int baud) {
        int out[2];
        if (pipe(out) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string baudText = std::to_string(baud);
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--baud"),
                                   const_cast<char*>(baudText.c_str()), nullptr};
        int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            return false;
        }
        std::string line;
        char c = 0;
        pollfd pfd{out[0], POLLIN, 0};
        while (poll(&pfd, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(out[0]);
        slavePath_ = line;
        return !slavePath_.empty();
    }
    ~SimProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& SlavePath() const { return slavePath_; }

private:
    pid_t pid_ = -1;
    std::string slavePath_;
};

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Wall time against the prescribed pauses; the excess split into the sleeps' overshoot and
// the rest (reads waiting for the device, writes, system calls).
void Report(const char* what, double wallS, const PauseCountingClock& clock) {
    const double pausesS = clock.PausedMs() / 1000.0;
    std::printf(
        "%-20s wall %8.3f s  pauses %8.3f s  ratio %.4f  (sleep overshoot %6.3f s, other "
        "%6.3f s)\n",
        what, wallS, pausesS, wallS / pausesS, clock.SleptS() - pausesS, wallS - clock.SleptS());
}

}  // namespace

int main(int argc, char** argv) {
    std::string simProgram =
        (std::filesystem::path(argv[0]).parent_path() / "brontel-sim").string();
    int baud = 9600;
    int length = 5020;
    int delay = 0;
    int runs = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--sim") {
            simProgram = argv[i + 1];
        } else if (option == "--baud") {
            baud = std::atoi(argv[i + 1]);
        } else if (option == "--length") {
            length = std::atoi(argv[i + 1]);
        } else if (option == "--delay") {
            delay = std::atoi(argv[i + 1]);
        } else if (option == "--runs") {
            runs = std::atoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (length < 0 || length > 8192 || runs < 1) {
        std::fprintf(stderr, "bad --length or --runs\n");
        return 2;
    }

    SimProcess sim;
    if (!sim.Start(simProgram, baud)) {
        std::fprintf(stderr, "could not start %s\n", simProgram.c_str());
        return 1;
    }
    loader::PortSettings settings;
    settings.SetComPort(1);
    settings.SetPortPath(1, sim.SlavePath());
    settings.BaudRate = baud;
    settings.DownloadDelay = common::DownloadDelay::Clamped(delay);
    loader::PosixSerialPort port;
    PauseCountingClock clock;
    loader::SerialTransport transport(port, clock, settings);
    NullLog log;

    // Plain data that never contains the echo-off command.
    std::vector<uint8_t> image(length);
    for (int i = 0; i < length; ++i) {
        image[i] = static_cast<uint8_t>(i * 7 + 3);
    }

    std::printf("brontel-sim on %s, %d baud, DownloadDelay %d ms, image %d bytes\n",
                sim.SlavePath().c_str(), baud, delay, length);
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        loader::DeviceIdentity identity;
        clock.Reset();
        auto start = std::chrono::steady_clock::now();
        loader::IdentifySerialDevice(transport, false, identity);
        Report("identification", Seconds(std::chrono::steady_clock::now() - start), clock);
        if (identity.ConnectionLetter == 0) {
            std::fprintf(stderr, "no device answered\n");
            ++failures;
            continue;
        }

        clock.Reset();
        start = std::chrono::steady_clock::now();
        const int result =
            loader::ErrorNumber(loader::DownloadUserImage(transport, log, image.data(), length));
        Report("user image download", Seconds(std::chrono::steady_clock::now() - start), clock);
        if (result != 0) {
            std::fprintf(stderr, "download failed: %d\n", result);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
