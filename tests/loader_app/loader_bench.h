// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/prompter.h"
#include "loader/app/loader_commands.h"
#include "sim/device_model.h"
#include "sim/simulated_port.h"
#include "tests/support/app_fakes/recording_view.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/base/user_images.h"
#include "tests/support/common_fakes/scripted_prompter.h"
#include "tests/support/link_fakes/hid_fake_backend.h"

namespace loader {

// The loader's commands wired to the simulated device on a virtual clock, a fake HID
// backend, a scripted prompter and a data folder of its own.
class LoaderBench {
public:
    explicit LoaderBench(sim::DeviceConfig config = RsDevice(), sim::FaultPlan faults = {})
        : device(std::move(config), std::move(faults)),
          port(clock, device),
          hid(&clock),
          commands(view, prompter, {port, hid, clock}, LoaderPaths::InDataFolder(DataFolder())),
          state(commands.State()) {
        view.clock = &clock;
    }

    // A v6.2 keypad on RS232 whose user area is blank.
    static sim::DeviceConfig RsDevice() {
        sim::DeviceConfig c;
        c.letter = 'R';
        return c;
    }

    std::string DataFolder() const { return folder.string() + "/"; }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    void WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    void WriteIni(const std::string& text) const { WriteFile("Kavlo.ini", text); }
    void WriteIniPort(int comPort, int baud = 9600) const {
        WriteIni("[Com Port Configuration]\r\nComPort=" + std::to_string(comPort) +
                 "\r\nBaudRate=" + std::to_string(baud) + "\r\n");
    }
    // A download file: one quoted byte in hexadecimal a line.
    std::string WriteHex(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string text;
        const char* digits = "0123456789ABCDEF";
        for (uint8_t b : bytes) {
            text += '"';
            text += digits[b >> 4];
            text += digits[b & 15];
            text += "\"\r\n";
        }
        WriteFile(name, text);
        return Path(name);
    }
    // A whole user image of length bytes whose operating-mode byte is mode (see
    // testsupport::WholeUserImage).
    static std::vector<uint8_t> UserImageBytes(uint8_t mode, int length = 220) {
        return testsupport::WholeUserImage(length, mode);
    }
    // The open dialog: answers fileToChoose and remembers where it started.
    LoaderCommands::FileChooser Chooser() {
        return [this](const std::string& initialFolder) {
            dialogFolder = initialFolder;
            return fileToChoose;
        };
    }
    bool Open() { return commands.OpenFile(Chooser()); }

    // Marks a kind as read without a file (for checks that do not look at its bytes).
    void Hold(FileType type) {
        state.Files.fileType = type;
        state.ReadOk[type] = true;
    }
    // A user image held as if read from a file of this kind.
    void HoldUserImage(FileType type, uint8_t mode, int length = 220) {
        UserImage& image = type == kFileHex ? state.Files.hexImage : state.Files.ckdImage;
        std::vector<uint8_t> bytes = UserImageBytes(mode, length);
        std::copy(bytes.begin(), bytes.end(), image.data.begin());
        image.length = length;
        Hold(type);
    }
    // What the last identification would have left.
    void Identified(uint8_t letter, uint8_t firmware, uint8_t bootloader = 'Y',
                    const std::string& versionText = "BRONTEL SIM V6.2") {
        state.Settings.SetComPort(3);
        state.Identity.PortOpened = true;
        state.Identity.ConnectionLetter = letter;
        state.Identity.FirmwareVersion = firmware;
        state.Identity.BootloaderState = bootloader;
        state.Identity.VersionText = versionText;
        state.DeviceConnection = static_cast<char>(letter & ~0x20);
    }

    testsupport::TempFolder temp;
    std::filesystem::path folder = temp.Path();
    common::VirtualClock clock;
    sim::DeviceModel device;
    sim::SimulatedPort port;
    testsupport::FakeHidBackend hid;
    testsupport::ScriptedPrompter prompter;
    testsupport::RecordingView view;
    LoaderCommands commands;
    LoaderState& state;
    std::optional<std::string> fileToChoose;
    std::string dialogFolder;
};

}  // namespace loader
