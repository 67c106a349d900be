// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_settings.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "common/download_delay.h"
#include "common/kavlo_ini.h"
#include "common/profile_file.h"
#include "common/text_util.h"
#include "common/utf8_path.h"

namespace loader {

namespace {

namespace ki = common::kavlo_ini;

// Only these eight rates survive a load; any other value falls back to 9600.
constexpr std::array<int, 8> kBaudRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// The index is the parity line code: kParityNone is 0 through kParitySpace at 4.
constexpr std::array<const char*, 5> kParityNames = {"None", "Odd", "Even", "Mark", "Space"};

// Matches Odd to Space in any case. Anything else, including "None", empty or unknown text, gives
// kParityNone.
int ParityFromName(const std::string& name) {
    for (int code = kParityOdd; code <= kParitySpace; ++code) {
        if (common::EqualsNoCase(name, kParityNames[code])) {
            return code;
        }
    }
    return kParityNone;
}

// The COM number a "Port Paths" key names, or -1.
int PortPathKeyNumber(const std::string& key) {
    // The prefix is matched in any case and the rest parsed as a number, so "COM03" names 3. "COM"
    // alone, or a suffix that does not parse, gives -1.
    if (key.size() < 4 || !common::EqualsNoCase(key.substr(0, 3), ki::kPortPathKeyPrefix)) {
        return -1;
    }
    return common::ParseProfileInteger(key.substr(3), -1);
}

// "COM<n>" keys of the "Port Paths" section; other keys and empty values are ignored.
std::map<int, std::string> ReadPortPaths(const common::ProfileFile& ini) {
    // Per number, the first key ReadSectionKeys lists with a non-empty path wins. If "COM03" and
    // "COM3" both have paths, the later one is ignored.
    std::map<int, std::string> paths;
    for (const std::string& key : ini.ReadSectionKeys(ki::kPortPathsSection)) {
        int n = PortPathKeyNumber(key);
        std::string path = ini.ReadString(ki::kPortPathsSection, key, "");
        if (n >= 0 && !path.empty() && !paths.contains(n)) {
            paths[n] = path;
        }
    }
    return paths;
}

// The editor makes the data folder at its start; the loader may run where it never did.
void MakeDataFolder(const std::string& iniPath) {
    // An iniPath with no folder part has an empty parent, and nothing is created.
    const std::filesystem::path folder = common::Utf8Path(iniPath).parent_path();
    // create_directories returns false both when the folder already exists and when it fails; only
    // a set error throws.
    if (std::error_code error;
        !folder.empty() && !std::filesystem::create_directories(folder, error) && error) {
        throw std::system_error(error, "Cannot write \"" + iniPath + "\"");
    }
}

}  // namespace

bool IsSupportedBaudRate(int baud) {
    for (int rate : kBaudRates) {
        if (rate == baud) {
            return true;
        }
    }
    return false;
}

// An out-of-range code gives "None", so the index never leaves the array.
const char* ParityName(int parityCode) {
    if (parityCode < kParityNone || parityCode > kParitySpace) {
        return kParityNames[kParityNone];
    }
    return kParityNames[parityCode];
}

PortSettings LoadPortSettings(const std::string& iniPath) {
    const common::ProfileFile ini(iniPath);
    const char* s = ki::kPortSection;
    PortSettings settings;

    // A ComPort above kHighestComPort is reset to 1. A missing key gives 0, which means no port is
    // set.
    int comPort = ini.ReadInteger(s, ki::kComPort, 0);
    if (comPort > kHighestComPort) {
        comPort = 1;
    }
    settings.BaudRate = ini.ReadInteger(s, ki::kBaudRate, 9600);
    if (!IsSupportedBaudRate(settings.BaudRate)) {
        settings.BaudRate = 9600;
    }
    // DataBits is clamped to 7 or 8: 5 becomes 7 and 9 becomes 8.
    settings.DataBits = ini.ReadInteger(s, ki::kDataBits, 8);
    if (settings.DataBits < 7) {
        settings.DataBits = 7;
    } else if (settings.DataBits > 8) {
        settings.DataBits = 8;
    }
    // Only 2 selects two stop bits; 0, 1, 3 or anything else selects one.
    settings.StopBits = ini.ReadInteger(s, ki::kStopBits, 1) == 2 ? kTwoStopBits : kOneStopBit;
    settings.Parity = ParityFromName(ini.ReadString(s, ki::kParity, "None"));
    settings.bBrontelK = ini.ReadBool(s, ki::kBrontelK, false);
    // If the file holds 2500, Clamped changes it, Ms() differs and DownloadDelayClampedFrom
    // records 2500. For 500, nothing is recorded.
    const int delay = ini.ReadInteger(s, ki::kDownloadDelay, 0);
    settings.DownloadDelay = common::DownloadDelay::Clamped(delay);
    if (settings.DownloadDelay.Ms() != delay) {
        settings.DownloadDelayClampedFrom = delay;
    }
    // PortPaths must be read before SetComPort so that the COM number picks up its mapped path.
    settings.PortPaths = ReadPortPaths(ini);
    settings.SetComPort(comPort);
    return settings;
}

void SavePortSettings(const std::string& iniPath, const PortSettings& settings, char comType,
                      SaveDelay saveDelay) {
    MakeDataFolder(iniPath);
    common::ProfileFile ini(iniPath);
    const char* s = ki::kPortSection;
    // A port named by path or identity leaves the file's ComPort untouched.
    if (settings.Port.kind == PortTarget::Kind::kComPort) {
        ini.WriteInteger(s, ki::kComPort, settings.Port.comPort);
    }
    ini.WriteString(s, ki::kComType, std::string(1, comType));
    ini.WriteInteger(s, ki::kBaudRate, settings.BaudRate);
    ini.WriteInteger(s, ki::kDataBits, settings.DataBits);
    ini.WriteInteger(s, ki::kStopBits, settings.StopBits == kTwoStopBits ? 2 : 1);
    ini.WriteString(s, ki::kParity, ParityName(settings.Parity));
    ini.WriteBool(s, ki::kBrontelK, settings.bBrontelK);
    if (saveDelay == SaveDelay::kYes) {
        ini.WriteInteger(s, ki::kDownloadDelay, settings.DownloadDelay.Ms());
    }
    ini.Save();
}

void SavePortPath(const std::string& iniPath, int comPort, const std::string& path) {
    MakeDataFolder(iniPath);
    common::ProfileFile ini(iniPath);
    // The key that is read for this number: the first with a path, else the first at all.
    std::string key, emptyKey;
    // Picks the key LoadPortSettings would read for this number. With COM03 empty and
    // COM3=/dev/ttyUSB0, COM3 is rewritten. With only an empty COM03, COM03 is reused. With no key
    // at all, "COM3" is created.
    for (const std::string& k : ini.ReadSectionKeys(ki::kPortPathsSection)) {
        if (PortPathKeyNumber(k) != comPort) {
            continue;
        }
        if (!ini.ReadString(ki::kPortPathsSection, k, "").empty()) {
            key = k;
            break;
        }
        if (emptyKey.empty()) {
            emptyKey = k;
        }
    }
    if (key.empty()) {
        key = emptyKey.empty() ? std::string(ki::kPortPathKeyPrefix) + std::to_string(comPort)
                               : emptyKey;
    }
    ini.WriteString(ki::kPortPathsSection, key, path);
    ini.Save();
}

// Any non-COM target counts as a port; a COM target counts only when its number is not 0.
bool PortSettings::HasPort() const {
    return Port.kind != PortTarget::Kind::kComPort || Port.comPort != 0;
}

int PortSettings::ComNumber() const {
    return Port.kind == PortTarget::Kind::kComPort ? Port.comPort : 0;
}

// ResolveComPort is given the current mapping, so a COM number mapped in "Port Paths" carries its
// path.
void PortSettings::SetComPort(int n) {
    Port = PortTarget::ComPort(n);
    ResolveComPort(Port, PortPaths);
}

// The mapping is always updated, but the port is re-resolved only when it is currently COM n.
void PortSettings::SetPortPath(int n, const std::string& path) {
    PortPaths[n] = path;
    if (Port.kind == PortTarget::Kind::kComPort && Port.comPort == n) {
        ResolveComPort(Port, PortPaths);
    }
}

// A COM number from the run is resolved against the loaded mapping; a port named by path or
// identity is kept exactly as given.
void RunSettings::ApplyTo(PortSettings& settings) const {
    if (port) {
        settings.Port = *port;
        if (port->kind == PortTarget::Kind::kComPort) {
            ResolveComPort(settings.Port, settings.PortPaths);
        }
    }
    if (baudRate) {
        settings.BaudRate = *baudRate;
    }
    if (downloadDelay) {
        settings.DownloadDelay = *downloadDelay;
        settings.DownloadDelayClampedFrom.reset();  // the file's value is not used
    }
    // hid only ever turns bBrontelK on; without it the file's value stays.
    if (hid) {
        settings.bBrontelK = true;
    }
}

}  // namespace loader
