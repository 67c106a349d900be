// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace sim {

// Counts the programs that have the pseudo-terminal's slave open and clears exclusive mode
// when the last one goes away. A host sets TIOCEXCL on the slave, and the slave keeps it
// after the host's last close; a host killed before it could clear it would leave the port
// busy for every ordinary user. Only a descriptor of the slave can clear it, and opening one
// then fails, so the device holds one from the start and watches opens and closes of the
// slave with inotify (which sees the closes of killed programs too).
class SlaveOpeners {
public:
    SlaveOpeners() = default;
    ~SlaveOpeners();
    SlaveOpeners(const SlaveOpeners&) = delete;
    SlaveOpeners& operator=(const SlaveOpeners&) = delete;

    // Opens the device's own descriptor of the slave and starts watching. False with error.
    bool Start(const std::string& slavePath, std::string& error);
    void Stop();
    // Readable when opens or closes were seen; -1 when not started.
    int EventFd() const { return inotify_; }
    // Takes the events seen. Returns true when the last host has closed the slave; exclusive
    // mode is then already cleared.
    bool TakeEvents();

private:
    int slave_ = -1;
    int inotify_ = -1;
    int openers_ = 0;
};

}  // namespace sim
