// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace sim {

// A named pipe that brontel-sim reads control commands from, one per line, so a script or a
// test can act on the device from outside: echo unplug > FIFO. The pipe is made at Open and
// removed at Close; a writer that comes and goes does not end it.
class ControlChannel {
public:
    ControlChannel() = default;
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // Makes the pipe at path (an old pipe there is reused; anything else is an error).
    bool Open(const std::string& path, std::string& error);
    void Close();
    // Readable when a command may have arrived.
    int Fd() const { return readFd_; }
    // The complete lines that arrived since the last call, without line ends; blank lines
    // are dropped.
    std::vector<std::string> TakeLines();

private:
    std::string path_;
    int readFd_ = -1;
    int keepOpenFd_ = -1;  // our own writer, so the last outside writer's close is no EOF
    std::string partial_;
};

}  // namespace sim
