#pragma once

// Test support: child processes with their output in files, and brontel-sim on a
// pseudo-terminal, for the end-to-end tests that run the real programs.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/profile_file.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

// A child process with standard input from /dev/null and its output in files; it starts in
// workingFolder when one is given.
class Child {
public:
    Child(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err,
          const std::vector<std::string>& extraEnv = {}, const fs::path& workingFolder = {}) {
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        // The extra variables replace those of the same name.
        std::vector<std::string> envText = extraEnv;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string var(*e);
            std::string name = var.substr(0, var.find('=') + 1);
            bool replaced = false;
            for (const std::string& x : extraEnv) {
                replaced |= x.rfind(name, 0) == 0;
            }
            if (!replaced) {
                envText.push_back(var);
            }
        }
        std::vector<char*> env;
        for (std::string& e : envText) {
            env.push_back(e.data());
        }
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (!workingFolder.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        }
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status, or nothing when the child was still running after timeout.
    std::optional<int> Wait(std::chrono::seconds timeout) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    void Terminate() { Send(SIGTERM); }
    void Send(int signal) {
        if (pid_ > 0) {
            kill(pid_, signal);
        }
    }
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

struct ProgramRun {
    int exitCode = -1;  // -1: did not end within the time
    std::string out;
    std::string err;
};

// Runs a program to its end, its output caught in run.out and run.err of folder.
inline ProgramRun RunProgram(const std::vector<std::string>& argv, const fs::path& folder,
                             std::chrono::seconds timeout = std::chrono::seconds(60)) {
    Child child(argv, folder / "run.out", folder / "run.err");
    ProgramRun run;
    run.exitCode = child.Wait(timeout).value_or(-1);
    run.out = ReadText(folder / "run.out");
    run.err = ReadText(folder / "run.err");
    return run;
}

// brontel-sim on a pseudo-terminal linked at folder/tty, saving its memories to
// folder/state.ini; reachable as COM3 through "Port Paths" of the Kavlo.ini it writes.
class SimulatedDevice {
public:
    SimulatedDevice(const std::string& simProgram, const fs::path& folder)
        : folder_(folder),
          child_({simProgram, "--letter", "R", "--link", (folder / "tty").string(), "--state",
                  (folder / "state.ini").string()},
                 folder / "sim.out", folder / "sim.err") {
        for (int i = 0; i < 250 && !fs::exists(folder / "tty"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool Ready() const { return fs::exists(folder_ / "tty"); }
    std::string Errors() const { return ReadText(folder_ / "sim.err"); }
    void WriteIni(const fs::path& ini) const {
        std::ofstream(ini) << "[Com Port Configuration]\r\nComPort=3\r\nBaudRate=9600\r\n"
                              "[Port Paths]\r\nCOM3="
                           << (folder_ / "tty").string() << "\r\n";
    }
    // Stops the device and returns the user area it saved, as upper-case hex.
    std::string StopAndReadUserArea() {
        child_.Terminate();
        child_.Wait(std::chrono::seconds(10));
        common::ProfileFile state((folder_ / "state.ini").string());
        return state.ReadString("User", "Data", "");
    }

private:
    fs::path folder_;
    Child child_;
};

}  // namespace testsupport
