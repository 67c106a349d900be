// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/port_option.h"

#include <filesystem>
#include <optional>

#include "common/download_delay.h"
#include "common/profile_file.h"
#include "common/text_util.h"
#include "loader/link/com_port_path.h"

namespace cli {

namespace {

constexpr int kHighestComPort = 255;

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::function<void(loader::PortSettings&)> PortOverrides(const CliOptions& options) {
    std::optional<int> comPort;
    std::string path;
    if (options.port) {
        const std::string& text = *options.port;
        const bool comName = text.size() >= 3 && common::EqualsNoCase(text.substr(0, 3), "COM") &&
                             text.find('/') == std::string::npos;
        const std::string number = comName ? text.substr(3) : text;
        if (comName || AllDigits(number)) {
            const int n = common::ParseProfileInteger(number, -1);
            if (!AllDigits(number) || n < 1 || n > kHighestComPort) {
                throw UsageError{"--port takes COMn, a number from 1 to 255 or a device path"};
            }
            comPort = n;
        } else if (!text.empty()) {
            // The loader opens the path later, from wherever; fix what it means now.
            std::error_code error;
            path = std::filesystem::absolute(text, error).lexically_normal().string();
            if (error) {
                throw UsageError{"--port " + text + ": " + error.message()};
            }
        } else {
            throw UsageError{"--port takes COMn, a number from 1 to 255 or a device path"};
        }
    }
    if (options.baud && !loader::IsSupportedBaudRate(*options.baud)) {
        throw UsageError{"--baud takes 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200"};
    }
    if (options.delay && !common::IsDownloadDelayInRange(*options.delay)) {
        throw UsageError{std::string("--delay takes ") + common::kDownloadDelayRangeText};
    }
    return [options, comPort, path](loader::PortSettings& s) {
        if (comPort) {
            s.ComPort = *comPort;
        } else if (!path.empty()) {
            // The COM number that names this path, or COM1 mapped to it for this run.
            int found = 0;
            for (int n = loader::kMaxComPort; n >= 1; --n) {
                if (loader::ComPortOpenName(n, s.PortPaths) == path) {
                    found = n;
                }
            }
            s.ComPort = found != 0 ? found : 1;
            s.PortPaths[s.ComPort] = path;
        }
        if (options.baud) {
            s.BaudRate = *options.baud;
        }
        if (options.delay) {
            s.DownloadDelay = *options.delay;
            s.DownloadDelayClampedFrom.reset();  // the file's value is not used
        }
        if (options.hid) {
            s.bBrontelK = true;
        }
    };
}

}  // namespace cli
