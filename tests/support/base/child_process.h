// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test support: child processes, either a program with its output in files or a piece of the
// test run in a forked copy of the test.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/base/temp_folder.h"

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

// A child process, killed when it is still running at the end.
class Child {
public:
    // A program (found on PATH when the name has no slash) with standard input from /dev/null
    // and its output in files; it starts in workingFolder when one is given. extraEnv replaces
    // the variables of the same name.
    Child(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err,
          const std::vector<std::string>& extraEnv = {}, const fs::path& workingFolder = {}) {
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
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
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // A forked copy of the test that runs body and exits with what it returns.
    explicit Child(const std::function<int()>& body) {
        pid_ = fork();
        if (pid_ == 0) {
            _exit(body());
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status (128 + the signal when a signal ended it), or nothing when the child was
    // still running after timeout.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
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
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

struct ProgramRun {
    int exitCode = -1;  // -1: did not end within the time
    std::string out;
    std::string err;
};

// Runs a program to its end, its output caught in run.out and run.err of folder; it starts in
// workingFolder when one is given.
inline ProgramRun RunProgram(const std::vector<std::string>& argv, const fs::path& folder,
                             std::chrono::seconds timeout = std::chrono::seconds(60),
                             const fs::path& workingFolder = {}) {
    Child child(argv, folder / "run.out", folder / "run.err", {}, workingFolder);
    ProgramRun run;
    run.exitCode = child.Wait(timeout).value_or(-1);
    run.out = ReadText(folder / "run.out");
    run.err = ReadText(folder / "run.err");
    return run;
}

}  // namespace testsupport
