// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Kavlo.ini: the loader's port settings, which the editor shows and feeds with the download
// delay, and the companion programs read and write through the loader. Its sections and keys
// are named here only, so no reader or writer drifts from the others.
namespace common::kavlo_ini {

inline constexpr const char* kPortSection = "Com Port Configuration";
inline constexpr const char* kComPort = "ComPort";
inline constexpr const char* kComType = "ComType";
inline constexpr const char* kBaudRate = "BaudRate";
inline constexpr const char* kDataBits = "DataBits";
inline constexpr const char* kStopBits = "StopBits";
inline constexpr const char* kParity = "Parity";
inline constexpr const char* kBrontelK = "bBrontelK";
inline constexpr const char* kDownloadDelay = "DownloadDelay";

// Our own section: "COM<n>=<device path>" overrides the default device path of port n.
inline constexpr const char* kPortPathsSection = "Port Paths";
inline constexpr const char* kPortPathKeyPrefix = "COM";

}  // namespace common::kavlo_ini
