// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace loader {

// A port watched between two keypads of a run for its device going away, without taking it
// from the loader and without a byte sent.
class PortWatch {
public:
    PortWatch() = default;
    ~PortWatch() { Stop(); }
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    // Watches path from now on (a watch before is stopped).
    void Start(const std::string& path);
    void Stop();
    // The device went since Start, or its name now leads to another one.
    bool Gone();

private:
    std::string path_;
    int fd_ = -1;  // POSIX: the node held open, so that the system's hang-up reaches it
    bool gone_ = false;
};

}  // namespace loader
