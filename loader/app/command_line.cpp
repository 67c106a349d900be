// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/command_line.h"

#include <algorithm>

namespace loader {

std::vector<std::string> ArgumentsFromArgv(const std::vector<std::string>& argv) {
    std::vector<std::string> args;
    // Each argument is copied so its quotes can be dropped: "\"C:\\a b.hex\"" becomes C:\a b.hex,
    // with the space kept.
    for (std::string arg : argv) {
        arg.erase(std::remove(arg.begin(), arg.end(), '"'), arg.end());
        args.push_back(arg);
    }
    return args;
}

}  // namespace loader
