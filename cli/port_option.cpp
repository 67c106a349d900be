// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/port_option.h"

#include <optional>

#include "common/download_delay.h"
#include "loader/link/port_target.h"

namespace cli {

std::optional<loader::PortTarget> PortTargetOption(const CliOptions& options) {
    if (!options.port) {
        return std::nullopt;
    }
    std::string error;
    std::optional<loader::PortTarget> target = loader::ParsePortTarget(*options.port, error);
    if (!target) {
        throw UsageError{error};
    }
    return target;
}

std::function<void(loader::PortSettings&)> PortOverrides(const CliOptions& options) {
    const std::optional<loader::PortTarget> target = PortTargetOption(options);
    if (options.baud && !loader::IsSupportedBaudRate(*options.baud)) {
        throw UsageError{"--baud takes 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200"};
    }
    std::optional<common::DownloadDelay> delay;
    if (options.delay) {
        delay = common::DownloadDelay::FromMs(*options.delay);
        if (!delay) {
            throw UsageError{std::string("--delay takes ") + common::kDownloadDelayRangeText};
        }
    }
    return [options, target, delay](loader::PortSettings& s) {
        if (target) {
            // Carried as given; the loader resolves it against this file's mapping.
            s.Target = *target;
            if (target->kind == loader::PortTarget::Kind::kComPort) {
                s.ComPort = target->comPort;
            }
        }
        if (options.baud) {
            s.BaudRate = *options.baud;
        }
        if (delay) {
            s.DownloadDelay = *delay;
            s.DownloadDelayClampedFrom.reset();  // the file's value is not used
        }
        if (options.hid) {
            s.bBrontelK = true;
        }
    };
}

}  // namespace cli
