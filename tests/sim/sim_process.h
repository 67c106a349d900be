#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace sim::test {

// brontel-sim started as a child process; the slave path is the first line it prints.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv;
            static std::string program = BRONTEL_SIM_PATH;
            argv.push_back(program.data());
            for (std::string& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        slavePath_ = ReadLine(out[0]);
        close(out[0]);
    }
    ~SimProcess() { Stop(); }
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    void Signal(int signal) const {
        if (pid_ > 0) {
            kill(pid_, signal);
        }
    }

    // Asks the simulator to end (it saves its state) and waits; returns its exit status, or
    // -1 when it did not end normally.
    int Stop() {
        if (pid_ <= 0) {
            return status_;
        }
        kill(pid_, SIGTERM);
        return Wait();
    }
    // Waits for the simulator to end by itself.
    int Wait() {
        if (pid_ <= 0) {
            return status_;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

private:
    static std::string ReadLine(int fd) {
        std::string line;
        char c;
        pollfd pfd{fd, POLLIN, 0};
        while (poll(&pfd, 1, 5000) > 0 && read(fd, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

    pid_t pid_ = -1;
    int status_ = -1;
    std::string slavePath_;
};

}  // namespace sim::test
