// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace editor {

// Padwright317.ini in the data folder: whether the start-up notice is turned off.
bool ReadHideStartBox(const std::string& dataFolder);
// Turns the notice off for good. Throws std::system_error naming the file when the write
// is refused.
void WriteHideStartBox(const std::string& dataFolder);

// Padwright317.ini: whether the grid and the port panel use the classic colours (navy text on
// the black grid, pure red) instead of the readable ones. Written without touching the
// file's other keys; the write throws std::system_error naming the file when refused.
bool ReadClassicColours(const std::string& dataFolder);
void WriteClassicColours(const std::string& dataFolder, bool classic);

// What the port panel shows, from Kavlo.ini in the data folder.
struct PortStatus {
    enum class Colour { kGreen, kRed };
    std::string text;
    Colour colour;
};
inline constexpr const char* kPortPanelHint = "Click \"Set Port\" to set the keypad COM port";

// Nothing when the file names a negative port: the panel then keeps what it shows.
std::optional<PortStatus> ReadPortStatus(const std::string& dataFolder);

// The port number the serial key test program is given: "ComPort" of Kavlo.ini, 0 when the
// file or the key is missing.
int ReadConfiguredComPort(const std::string& dataFolder);

}  // namespace editor
