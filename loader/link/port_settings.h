// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <string>

#include "common/download_delay.h"
#include "loader/link/port_target.h"

namespace loader {

// Line codes, copied into the line settings unchanged.
inline constexpr int kOneStopBit = 0;
inline constexpr int kTwoStopBits = 2;
inline constexpr int kParityNone = 0;
inline constexpr int kParityOdd = 1;
inline constexpr int kParityEven = 2;
inline constexpr int kParityMark = 3;
inline constexpr int kParitySpace = 4;

// The loader's connection settings, one instance per process.
struct PortSettings {
    // The port the loader opens and names: Kavlo.ini's ComPort as COMn (COM0: none set) with
    // the device path the file maps it to, or the port a user named for this run (kavlo-cli
    // --port), which is never saved.
    PortTarget Port = PortTarget::ComPort(0);
    int BaudRate = 9600;
    int DataBits = 8;
    int StopBits = kOneStopBit;  // line code
    int Parity = kParityNone;    // line code
    bool bBrontelK = false;
    common::DownloadDelay DownloadDelay;  // ms added to every serial protocol pause
    // The file's DownloadDelay when it was outside 0 to 1000 and was clamped on load, so the
    // loader can say so; empty when the file's value was used as it is.
    std::optional<int> DownloadDelayClampedFrom;
    // COM number -> device path, from the "Port Paths" section (read only; never written by
    // SavePortSettings).
    std::map<int, std::string> PortPaths;

    // Whether a port is set at all: a COM number, or a port named otherwise.
    bool HasPort() const;
    // The port's COM number; 0 for a port named by its path or identity.
    int ComNumber() const;
    // Makes COM n the port, with the device path the mapping gives it.
    void SetComPort(int n);
    // Maps COM n to path for this run (the port of a COM number found elsewhere, say), so the
    // port follows when it is COM n.
    void SetPortPath(int n, const std::string& path);
};
// What one run sets for itself alone (kavlo-cli's --port, --baud, --delay, --hid): laid over
// the settings at every load, never saved.
struct RunSettings {
    std::optional<PortTarget> port;  // as given; its path once resolved
    std::optional<int> baudRate;
    std::optional<common::DownloadDelay> downloadDelay;
    bool hid = false;

    // Lays these over settings just loaded; a COM number takes its path from their mapping.
    void ApplyTo(PortSettings& settings) const;
};

// Reads Kavlo.ini at iniPath with the defaults and corrections of the loader: a missing
// file, section or key gives the default; a DownloadDelay outside 0 to 1000 is clamped.
PortSettings LoadPortSettings(const std::string& iniPath);

enum class SaveDelay { kNo, kYes };

// Writes ComPort, ComType, BaudRate, DataBits, StopBits, Parity, bBrontelK, in this order,
// keeping everything else in the file (ComPort only when the port is a COM number); DownloadDelay
// too only with SaveDelay::kYes, when the user set it. PortPaths are not written. The loader always
// writes ComType "R"; the port setter writes the kind of port it found. Creates the file's folder
// and its parents when they are missing. Throws std::system_error naming the file when it cannot be
// written.
void SavePortSettings(const std::string& iniPath, const PortSettings& settings, char comType = 'R',
                      SaveDelay saveDelay = SaveDelay::kNo);

// Writes "COM<n>=path" into "Port Paths", keeping every other key and section. The key
// written is the one the loader reads for n (an existing "COM03" for 3, say). Throws
// std::system_error naming the file when it cannot be written.
void SavePortPath(const std::string& iniPath, int comPort, const std::string& path);

// The corrections applied on load, exposed for the port dialog.
bool IsSupportedBaudRate(int baud);
const char* ParityName(int parityCode);  // "None", "Odd", "Even", "Mark", "Space"

}  // namespace loader
