// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "loader/link/port_inventory.h"
#include "loader/link/port_settings.h"

namespace loader {

// What the set-up check asks of the system. The real one looks at the running system;
// tests answer from a prepared description.
class SetupProbe {
public:
    virtual ~SetupProbe() = default;

    virtual bool IsRoot() = 0;
    virtual std::string UserName() = 0;
    // The groups this process runs with, by name.
    virtual std::vector<std::string> ProcessGroups() = 0;
    // The users the group database lists in a group (takes effect at the next log-in).
    virtual std::vector<std::string> GroupMembers(const std::string& group) = 0;
    // The name of the group that owns path; empty when unknown.
    virtual std::string OwnerGroup(const std::string& path) = 0;
    // Opens path as the loader would (a serial port exclusively, a hidraw node for reading and
    // writing) and closes it again: 0, or the errno of the failure.
    virtual int OpenError(const std::string& path, bool serial) = 0;
    // 0 when this process may read and write path (and, for a folder, enter it), else errno
    // (ENOENT when it does not exist).
    virtual int AccessError(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    virtual bool ProcessRunning(const std::string& name) = 0;
    virtual bool LibraryLoads(const std::string& name) = 0;
};

struct SetupCheckResult {
    std::string check;  // "group", "port", "udev rule", ...
    bool ok = false;
    std::string text;  // what was found
    std::string fix;   // what to run or do; empty when ok
    // Not ok, but nothing the loader needs for the set-up as it stands (the HID rule when no
    // HID keypad is used, another serial device of the system, ModemManager): a warning.
    bool warning = false;
    // A failure that stops a download.
    bool Fails() const { return !ok && !warning; }
};

struct SetupCheckInput {
    std::string dataFolder;  // with its trailing separator
    std::string iniPath;     // Kavlo.ini, or the file given instead
    PortSettings settings;   // as the loader would use them (run-only overrides included)
    std::vector<SerialDeviceInfo> serialDevices;  // with their COM numbers
    std::vector<HidKeypadInfo> hidKeypads;
    // The checks of a Windows system: no groups, udev rule or ModemManager; drivers and the
    // HID API instead.
    bool windows = false;
};

// The group that owns serial devices where none can be looked at.
inline constexpr const char* kSerialGroup = "dialout";
inline constexpr const char* kHidLibrary = "libhidapi-hidraw.so.0";
inline constexpr const char* kWindowsHidLibrary = "hid.dll";
inline constexpr const char* kUdevRuleName = "70-brontel-k.rules";
// The rule's line, as udev/70-brontel-k.rules holds it, so the fix can write it.
inline constexpr const char* kUdevRuleLine =
    "SUBSYSTEM==\"hidraw\", KERNEL==\"hidraw*\", ATTRS{idVendor}==\"16c0\", "
    "ATTRS{idProduct}==\"0606\", TAG+=\"uaccess\"";
// Where udev reads rules from; the first is where the fix puts it.
std::vector<std::string> UdevRuleFolders();

// One result per check: the serial group, each serial device and keypad node, the port set
// in Kavlo.ini, the udev rule, ModemManager, the HID library, the data folder, Kavlo.ini.
// Each result that is not ok is a failure or a warning by what the settings use.
std::vector<SetupCheckResult> RunSetupChecks(SetupProbe& probe, const SetupCheckInput& input);

// A word for the shell: in single quotes when it holds anything but plain characters.
std::string ShellQuote(const std::string& word);

}  // namespace loader
