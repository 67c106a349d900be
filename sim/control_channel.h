#pragma once

#include <string>
#include <vector>

namespace sim {

// A named pipe through which a script, a test or a person tells the running device what
// happens to it ("press 3 1"): text commands, one a line. The device makes the pipe and
// removes it again; it holds its own write end open, so writers may come and go.
class ControlChannel {
public:
    ControlChannel() = default;
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // Makes the pipe at path (an existing pipe there is reused; any other file is refused).
    bool Open(const std::string& path, std::string& error);
    int Fd() const { return fd_; }
    // The complete lines that have arrived, without their line ends.
    std::vector<std::string> ReadLines();

private:
    int fd_ = -1;
    std::string path_;
    std::string partial_;
};

}  // namespace sim
