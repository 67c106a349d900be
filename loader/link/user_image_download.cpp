// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/user_image_download.h"

#include <array>

#include "wire/device_commands.h"

namespace loader {

UserDownloadResult DownloadUserImage(SerialTransport& transport, common::ProgressLog& log,
                                     const uint8_t* image, int length) {
    if (transport.OpenPort(transport.Settings().BaudRate) != SerialTransport::OpenResult::kOpened) {
        return UserDownloadResult::kPortNotAvailable;
    }
    PortCloser closer(transport);

    transport.WritePaced({cmd::kPrefix, cmd::kOpening});
    transport.WritePaced({cmd::kPrefix, cmd::kStatusText});
    transport.WritePaced(cmd::kTextReceiving);
    transport.WritePaced({cmd::kPrefix, cmd::kEcho, cmd::kEchoOn});

    // Whatever the device said before echo mode is not an echo.
    transport.ProtocolPause(100);
    std::array<uint8_t, kStalePurgeBytes> stale{};
    transport.ReadBlock(stale.data(), kStalePurgeBytes);
    transport.Flush();
    transport.Purge();

    for (int i = 0; i < length; ++i) {
        transport.WriteRaw(image + i, 1);
        // The echo comes back while the byte's pause runs: read and check it then, so that
        // the next byte follows the end of the pause at once and a window draws its step
        // during the pause. The device hears the same bytes at the same spacing.
        uint8_t echo = 0;
        const bool echoed = transport.ReadDuringPause(echo);
        const bool stepped = echoed && echo == image[i];
        if (stepped) {
            log.LogProgress("");
        }
        transport.ProtocolPause(10);
        if (!echoed && !transport.ReadQuickReply(echo)) {
            log.LogProgress("NV WRITE FAILURE");
            return UserDownloadResult::kNoEcho;
        }
        if (echo != image[i]) {
            return UserDownloadResult::kWrongEcho;
        }
        if (!stepped) {
            log.LogProgress("");
        }
    }

    // The closing steps take about two seconds of the estimate: the clock shown goes on.
    auto pause = [&](int ms) {
        transport.ProtocolPause(ms);
        log.Tick();
    };
    pause(100);
    transport.WritePaced({cmd::kPrefix, cmd::kEcho, cmd::kEchoOff});
    pause(100);
    transport.WritePaced({cmd::kPrefix, cmd::kStatusText});
    pause(100);
    transport.WritePaced(cmd::kTextLoadComplete);
    pause(500);
    transport.WritePaced({cmd::kPrefix, cmd::kRestart});
    pause(1000);
    return UserDownloadResult::kOk;
}

}  // namespace loader
