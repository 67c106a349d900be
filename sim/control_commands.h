#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {

class DeviceModel;

struct ControlResult {
    bool ok = true;
    std::string message;  // what happened, or why not; empty for a blank line
};

// The commands of the control channel by name. Each part of the simulator that can be told
// something registers its own; a line is the command name and its words.
class ControlCommands {
public:
    using Handler = std::function<ControlResult(const std::vector<std::string>& arguments)>;

    void Register(const std::string& name, const std::string& usage, Handler handler);
    // Runs one line. Blank lines and lines starting with '#' do nothing.
    ControlResult Execute(const std::string& line) const;
    // One "name usage" line per command, for --help and error messages.
    std::string Usage() const;

private:
    struct Command {
        std::string usage;
        Handler handler;
    };
    std::map<std::string, Command> commands_;
};

// "press KEY [LEVEL]": the keypad types key KEY (1-24) on LEVEL (1 or 2, default 1).
void RegisterKeyCommands(ControlCommands& commands, DeviceModel& device);

}  // namespace sim
