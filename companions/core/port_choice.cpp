// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/core/port_choice.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "loader/link/com_port_path.h"
#include "loader/link/device_search_ports.h"
#include "loader/link/port_open_error.h"

namespace companions {

// Helpers for the port setter: listing the COM numbers with the state of each, choosing the
// ComType letter, and saving the choice. ListPorts turns the loader's survey into rows and uses
// PortStateOf to map each probe's result and errno to a state. ComTypeFor and SavePortChoice
// prepare and write what goes into the ini file.
std::vector<PortRow> ListPorts(loader::SerialPort& port, const loader::PortSettings& settings) {
    std::vector<PortRow> rows;
    for (const loader::ComPortState& s : loader::SurveyComPorts(port, settings)) {
        rows.push_back({s.comPort, s.path, PortStateOf(s.available, s.error), s.error});
    }
    return rows;
}

loader::PortState PortStateOf(bool opened, int error) {
    if (opened) {
        return loader::PortState::kFree;
    }
    // A failed probe with errno 0 means there was no device path to open.
    return error == 0 ? loader::PortState::kMissing : loader::ClassifyPortError(error);
}

char ComTypeFor(const std::string& path, uint8_t connectionLetter) {
    const char letter = static_cast<char>(std::toupper(connectionLetter));
    // The letter is upper-cased first, so r, u and v count too. Any other letter, including 0 when
    // the device did not answer, falls through to the guess from the path.
    if (letter == 'R' || letter == 'U' || letter == 'V') {
        return letter;
    }
    std::error_code ec;
    // weakly_canonical follows symlinks to the real device name. When it fails or yields no name,
    // the last part of the given path is used instead.
    std::string device = std::filesystem::weakly_canonical(path, ec).filename().string();
    if (ec || device.empty()) {
        device = std::filesystem::path(path).filename().string();
    }
    // rfind at position 0 is a prefix test, so both ttyACM0 and ttyACM12 give 'V'.
    return device.rfind("ttyACM", 0) == 0 ? 'V' : 'R';
}

void SavePortChoice(const std::string& iniPath, const loader::PortSettings& settings,
                    char comType) {
    const std::filesystem::path folder = std::filesystem::path(iniPath).parent_path();
    // A bare file name has an empty parent and is written in the current folder, with no folder to
    // create.
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            throw std::system_error(ec, folder.string());
        }
    }
    loader::SavePortSettings(iniPath, settings, comType);
}

}  // namespace companions
