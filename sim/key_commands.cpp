// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/key_commands.h"

#include <charconv>
#include <string>
#include <vector>

#include "sim/control_commands.h"
#include "sim/device_model.h"

namespace sim {

namespace {

constexpr int kKeys = 24;
constexpr int kLevels = 2;

bool ParseNumber(const std::string& text, int low, int high, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text must be a whole decimal number within low to high, with nothing after it.
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

}  // namespace

void AddKeyCommands(ControlCommands& commands, DeviceModel& device) {
    commands.Add("press", "press KEY [LEVEL]   the keypad types key KEY (1-24) on LEVEL (1, 2)",
                 [&device](const std::vector<std::string>& args) -> std::string {
                     int key = 0;
                     int level = 1;
                     // One or two arguments are accepted. The key is required and the level
                     // defaults to 1.
                     if (args.empty() || args.size() > 2 || !ParseNumber(args[0], 1, kKeys, key) ||
                         (args.size() == 2 && !ParseNumber(args[1], 1, kLevels, level))) {
                         return "usage: press KEY [LEVEL], KEY 1 to 24, LEVEL 1 or 2";
                     }
                     std::string error;
                     // Keys and levels are typed 1-based and converted to the device's 0-based
                     // numbering: key 24 on level 2 becomes key 23, level 1.
                     if (!device.PressKey(key - 1, level - 1, error)) {
                         return "cannot press key " + std::to_string(key) + " level " +
                                std::to_string(level) + ": " + error;
                     }
                     // An empty answer means the key was typed.
                     return {};
                 });
}

}  // namespace sim
