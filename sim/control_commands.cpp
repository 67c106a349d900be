#include "sim/control_commands.h"

#include <cctype>
#include <charconv>
#include <sstream>

#include "sim/device_model.h"

namespace sim {

namespace {

constexpr int kKeys = 24;
constexpr int kLevels = 2;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

bool ParseNumber(const std::string& text, int low, int high, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

}  // namespace

void ControlCommands::Register(const std::string& name, const std::string& usage, Handler handler) {
    commands_[name] = {usage, std::move(handler)};
}

ControlResult ControlCommands::Execute(const std::string& line) const {
    std::vector<std::string> words = Words(line);
    if (words.empty() || words[0][0] == '#') {
        return {};
    }
    std::string name = words[0];
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    auto it = commands_.find(name);
    if (it == commands_.end()) {
        return {false, "unknown command \"" + words[0] + "\"; the commands are:\n" + Usage()};
    }
    words.erase(words.begin());
    return it->second.handler(words);
}

std::string ControlCommands::Usage() const {
    std::string text;
    for (const auto& [name, command] : commands_) {
        text += "  " + name + (command.usage.empty() ? "" : " " + command.usage) + "\n";
    }
    return text;
}

void RegisterKeyCommands(ControlCommands& commands, DeviceModel& device) {
    commands.Register(
        "press", "KEY [LEVEL]", [&device](const std::vector<std::string>& args) -> ControlResult {
            int key = 0;
            int level = 1;
            if (args.empty() || args.size() > 2 || !ParseNumber(args[0], 1, kKeys, key) ||
                (args.size() == 2 && !ParseNumber(args[1], 1, kLevels, level))) {
                return {false, "usage: press KEY [LEVEL], KEY 1 to 24, LEVEL 1 or 2"};
            }
            std::string error;
            const std::string what =
                "key " + std::to_string(key) + " level " + std::to_string(level);
            if (!device.PressKey(key - 1, level - 1, error)) {
                return {false, "cannot press " + what + ": " + error};
            }
            return {true, "pressed " + what};
        });
}

}  // namespace sim
