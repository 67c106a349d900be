// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a user image download from the command line: identification, then the
// download, run on the virtual clock against the simulated device (the same model that
// brontel-sim answers with). What it prints is the time the protocol itself prescribes:
// every pause, the line time of every byte and every read that waits out its time-out. No
// program can be faster; the benchmarks divide their wall times by it.
//
//   download_floor FILE.hex [--baud N] [--delay MS]
//
// Prints "cli MS" (identification and download, as kavlo-cli download FILE) and "window MS"
// (the same after the window's start-up and auto-download timers, 1000 ms and 500 ms).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/clock.h"
#include "common/progress_log.h"
#include "loader/files/hex_file_reader.h"
#include "loader/link/device_protocol.h"
#include "loader/link/serial_transport.h"
#include "loader/link/user_image_download.h"
#include "sim/device_model.h"
#include "sim/simulated_port.h"

namespace {

class NullLog : public common::ProgressLog {
public:
    void LogProgress(const std::string&) override {}
};

constexpr int kStartupTimerMs = 1000;
constexpr int kAutoDownloadTimerMs = 500;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: download_floor FILE.hex [--baud N] [--delay MS]\n");
        return 2;
    }
    int baud = 9600;
    int delay = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--baud") {
            baud = std::atoi(argv[i + 1]);
        } else if (option == "--delay") {
            delay = std::atoi(argv[i + 1]);
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    loader::UserImage image;
    if (loader::ReadHexFile(argv[1], image) != loader::HexReadResult::kOk) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }

    sim::DeviceConfig config;
    config.baudRate = baud;
    sim::DeviceModel device(config);
    common::VirtualClock clock;
    sim::SimulatedPort port(clock, device);
    loader::PortSettings settings;
    settings.SetComPort(1);
    settings.BaudRate = baud;
    settings.DownloadDelay = common::DownloadDelay::Clamped(delay);
    loader::SerialTransport transport(port, clock, settings);
    NullLog log;

    loader::DeviceIdentity identity;
    loader::IdentifySerialDevice(transport, false, identity);
    if (identity.ConnectionLetter == 0) {
        std::fprintf(stderr, "the simulated device did not answer\n");
        return 1;
    }
    if (loader::DownloadUserImage(transport, log, image.data.data(), image.length) !=
        loader::UserDownloadResult::kOk) {
        std::fprintf(stderr, "the download failed on the simulated device\n");
        return 1;
    }
    const int64_t cli = clock.NowMs();
    std::printf("cli %lld\nwindow %lld\n", static_cast<long long>(cli),
                static_cast<long long>(cli + kStartupTimerMs + kAutoDownloadTimerMs));
    return 0;
}
