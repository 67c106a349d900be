// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/port_option.h"

#include <optional>

#include "common/download_delay.h"
#include "loader/link/port_target.h"

namespace cli {

std::optional<loader::PortTarget> PortTargetOption(const CliOptions& options) {
    // Without --port there is no target, and the run settings leave their port empty.
    if (!options.port) {
        return std::nullopt;
    }
    std::string error;
    std::optional<loader::PortTarget> target = loader::ParsePortTarget(*options.port, error);
    if (!target) {
        // ParsePortTarget's message becomes the UsageError's message.
        throw UsageError{error};
    }
    return target;
}

loader::RunSettings RunSettingsOption(const CliOptions& options) {
    loader::RunSettings run;
    run.port = PortTargetOption(options);
    // Baud is checked before delay, so when both are wrong the baud message is the one thrown.
    if (options.baud && !loader::IsSupportedBaudRate(*options.baud)) {
        throw UsageError{"--baud takes 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200"};
    }
    run.baudRate = options.baud;
    if (options.delay) {
        // FromMs yields nothing for a value outside the allowed range; the message then quotes
        // that range's text.
        run.downloadDelay = common::DownloadDelay::FromMs(*options.delay);
        if (!run.downloadDelay) {
            throw UsageError{std::string("--delay takes ") + common::kDownloadDelayRangeText};
        }
    }
    // --hid is copied as given, with no check.
    run.hid = options.hid;
    return run;
}

}  // namespace cli
