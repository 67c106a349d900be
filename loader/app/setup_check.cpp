// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/setup_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "loader/link/com_port_path.h"
#include "loader/link/port_open_error.h"

namespace loader {

namespace {

// A linear search, as used for the short lists of group and user names here.
bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The groups that own the serial devices present (a device only root may open says nothing
// about which group a user should join).
std::vector<std::string> SerialGroups(SetupProbe& probe, const SetupCheckInput& input) {
    // The set sorts the names and drops duplicates, so two devices owned by the same group give
    // one group check. The result comes back in name order.
    std::set<std::string> groups;
    for (const SerialDeviceInfo& device : input.serialDevices) {
        if (device.name.empty()) {
            continue;  // a path from Kavlo.ini, not a device node
        }
        // OwnerGroup is empty when the path cannot be looked at (and always on Windows), so such a
        // device adds no group.
        const std::string group = probe.OwnerGroup(device.path);
        if (!group.empty() && group != "root") {
            groups.insert(group);
        }
    }
    // The fallback keeps the vector from ever being empty, so callers may take front() without a
    // check. It applies when no device is plugged in, every device is root-owned, or the platform
    // has no groups.
    if (groups.empty()) {
        groups.insert(kSerialGroup);
    }
    return {groups.begin(), groups.end()};
}

// What joins this user to group: a new log-in when the database has the user already.
std::string GroupFix(SetupProbe& probe, const std::string& group) {
    // Listed in the database but absent from the process (CheckGroups only asks when it is
    // absent): the membership came after this log-in, so only a new session or newgrp is needed,
    // not usermod.
    if (Contains(probe.GroupMembers(group), probe.UserName())) {
        return "log out and in again, so the membership takes effect (or start a shell with: "
               "newgrp " +
               group + ")";
    }
    return "sudo usermod -aG " + group + " $USER, then log out and in again";
}

// Writes the rule line into the first rule folder through sudo tee, reloads the rules, and
// retriggers hidraw devices so a keypad already plugged in gets the rule. The rule line holds
// quotes and spaces, so ShellQuote puts it in single quotes.
std::string UdevFix() {
    return std::string("echo ") + ShellQuote(kUdevRuleLine) + " | sudo tee " +
           UdevRuleFolders().front() + "/" + kUdevRuleName +
           " && sudo udevadm control --reload-rules && sudo udevadm trigger "
           "--subsystem-match=hidraw";
}

// For a path set by hand in Kavlo.ini that leads nowhere.
std::string PortPathFix(const std::string& com) {
    return "plug the adapter in, or correct " + com + " in section [Port Paths] of Kavlo.ini";
}

// Joins the COM names with ", ": {3, 7} gives ComPortName(3) + ", " + ComPortName(7). An empty
// list gives an empty string.
std::string ComList(const std::vector<int>& comPorts) {
    std::string text;
    for (int n : comPorts) {
        text += (text.empty() ? "" : ", ") + ComPortName(n);
    }
    return text;
}

// A serial node that should open: says why it does not and what to do.
SetupCheckResult PortResult(SetupProbe& probe, const std::string& label, const std::string& path,
                            const std::string& group, const std::string& missingFix, bool windows) {
    SetupCheckResult r;
    r.check = "port";
    // Opened as a serial port, the way the loader opens one. ok depends only on the errno; the
    // switch below picks only the wording and the fix.
    const int error = probe.OpenError(path, true);
    r.ok = error == 0;
    switch (ClassifyPortError(error)) {
        case PortState::kFree:
            r.text = label + " opens";
            break;
        case PortState::kNoPermission:
            r.text = label + ": no permission to open it";
            r.fix = GroupFix(probe, group);
            break;
        case PortState::kBusy:
            r.text = label + ": " + PortErrorText(error);
            // On Linux fuser -v lists the processes holding the device; the Windows branch below
            // replaces this text.
            r.fix = "close the program that has it open; this shows which: fuser -v " +
                    ShellQuote(path);
            if (windows) {
                r.fix = "close the program that has it open (a terminal program, another loader)";
            }
            break;
        case PortState::kMissing:
            r.text = label + ": not there";
            r.fix = missingFix;
            break;
        case PortState::kNotSerial:
        case PortState::kFailed:
            r.text = label + ": " + PortErrorText(error);
            r.fix = windows ? "look at the port in the Device Manager (Ports (COM & LPT))"
                            : "look at the device with: ls -l " + ShellQuote(path) +
                                  "; sudo dmesg | tail";
            break;
    }
    return r;
}

void CheckGroups(SetupProbe& probe, const SetupCheckInput& input,
                 std::vector<SetupCheckResult>& results) {
    // Root may open any device, so a single passing result takes the place of the per-group
    // checks. It still names the first serial group, which a normal user would need.
    if (probe.IsRoot()) {
        results.push_back({"group", true,
                           "running as root, which may open every device (a user needs group " +
                               SerialGroups(probe, input).front() + ")",
                           ""});
        return;
    }
    // Read once, before the loop. Each group that owns a serial device gets its own result, so
    // devices owned by two groups give two group checks.
    const std::vector<std::string> groups = probe.ProcessGroups();
    for (const std::string& group : SerialGroups(probe, input)) {
        SetupCheckResult r;
        r.check = "group";
        r.ok = Contains(groups, group);
        if (r.ok) {
            r.text = "you are in group " + group + ", which owns the serial devices";
        } else {
            // Tells "listed in the group database but not in this process" apart from "not listed
            // at all". GroupFix makes the same split for the fix: a new log-in in the first case,
            // usermod in the second.
            r.text = Contains(probe.GroupMembers(group), probe.UserName())
                         ? "you were added to group " + group + ", but this session began before"
                         : "you are not in group " + group + ", which owns the serial devices";
            r.fix = GroupFix(probe, group);
        }
        results.push_back(r);
    }
}

void CheckDevices(SetupProbe& probe, const SetupCheckInput& input,
                  std::vector<SetupCheckResult>& results) {
    // Only the first group in name order is offered in a device's no-permission fix.
    const std::string group = SerialGroups(probe, input).front();
    for (const SerialDeviceInfo& device : input.serialDevices) {
        std::string label = device.path;
        // A Windows port is its COM name: said once.
        if (!device.comPorts.empty() && ComList(device.comPorts) != device.path) {
            label += " (" + ComList(device.comPorts) + ")";
        }
        // A nameless device is a path taken from Kavlo.ini, so its missing-device fix points at
        // that entry.
        const std::string missingFix = device.name.empty() ? PortPathFix(ComList(device.comPorts))
                                                           : "plug the keypad or adapter in";
        results.push_back(PortResult(probe, label, device.path, group, missingFix, input.windows));
    }
    for (const HidKeypadInfo& keypad : input.hidKeypads) {
        SetupCheckResult r;
        r.check = "keypad";
        // Opened as a keypad node, not a serial port: read and write on POSIX, through the HID
        // backend on Windows.
        const int error = probe.OpenError(keypad.path, false);
        r.ok = error == 0;
        const std::string label = keypad.path + " (Brontel-K, USB keyboard mode)";
        if (r.ok) {
            r.text = label + " opens";
        } else if (IsPortPermissionError(error)) {
            r.text = label + ": no permission to open it";
            bool ruleThere = false;
            // Checks every rule folder; a rule in any one of them counts. Then the only remaining
            // step is to plug the keypad in again.
            for (const std::string& folder : UdevRuleFolders()) {
                ruleThere |= probe.Exists(folder + "/" + kUdevRuleName);
            }
            r.fix = ruleThere ? "unplug the keypad and plug it in again (the udev rule "
                                "applies to devices that arrive after it)"
                              : UdevFix();
        } else {
            r.text = label + ": " + std::strerror(error);
            r.fix = "unplug the keypad and plug it in again";
        }
        results.push_back(r);
    }
    // A single ok result, so the report still says something when nothing is plugged in.
    if (input.serialDevices.empty() && input.hidKeypads.empty()) {
        results.push_back({"port", true, "no serial device or keypad is plugged in", ""});
    }
}

void CheckConfiguredPort(SetupProbe& probe, const SetupCheckInput& input,
                         std::vector<SetupCheckResult>& results) {
    const PortSettings& s = input.settings;
    SetupCheckResult r;
    r.check = "COM port";
    // In HID mode only whether a keypad was found counts here; each keypad node's open is checked
    // in CheckDevices.
    if (s.bBrontelK) {
        r.ok = !input.hidKeypads.empty();
        r.text = r.ok ? "the loader uses the Brontel-K over USB HID, and one is plugged in"
                      : "the loader uses the Brontel-K over USB HID, but none is plugged in";
        if (!r.ok) {
            r.fix = "plug the keypad in; for a keypad on a serial port: kavlo-cli search";
        }
        results.push_back(r);
        return;
    }
    if (!s.HasPort()) {
        r.text = "no COM port is set";
        r.fix = "kavlo-cli search (finds the keypad and saves its port in Kavlo.ini)";
        results.push_back(r);
        return;
    }
    const std::string com = s.Port.given;
    const std::string& path = s.Port.path;
    // A COM port is set but maps to no device path.
    if (path.empty()) {
        r.text = com + " names no device";
        r.fix = "add " + com +
                "=/dev/... to section [Port Paths] of Kavlo.ini, or run: "
                "kavlo-cli search";
        results.push_back(r);
        return;
    }
    // The COM number has its own entry in [Port Paths]: a missing device then points at that
    // entry. Otherwise the path came from detection, and search is offered.
    const bool setByHand = s.PortPaths.count(s.ComNumber()) != 0;
    r = PortResult(
        probe, "the loader's port " + com + " = " + path, path, SerialGroups(probe, input).front(),
        setByHand ? PortPathFix(com) : "plug the keypad in, or find it with: kavlo-cli search",
        input.windows);
    // PortResult labels its result "port", which Grade always turns into a warning. Relabelled,
    // the loader's own port fails when it does not open, and it feeds portOpens in Grade.
    r.check = "COM port";
    results.push_back(r);
}

void CheckSystem(SetupProbe& probe, std::vector<SetupCheckResult>& results) {
    std::string rulePath;
    // Keeps the first folder, in UdevRuleFolders order, that holds the rule; later folders are
    // still probed but ignored.
    for (const std::string& folder : UdevRuleFolders()) {
        if (rulePath.empty() && probe.Exists(folder + "/" + kUdevRuleName)) {
            rulePath = folder + "/" + kUdevRuleName;
        }
    }
    if (!rulePath.empty()) {
        results.push_back({"udev rule", true, "installed: " + rulePath, ""});
    } else {
        results.push_back({"udev rule", false,
                           "not installed: only root may open the Brontel-K in USB keyboard mode",
                           UdevFix()});
    }

    if (probe.ProcessRunning("ModemManager")) {
        results.push_back({"ModemManager", false,
                           "running: it probes new serial ports and can disturb a download",
                           "sudo systemctl disable --now ModemManager"});
    } else {
        results.push_back({"ModemManager", true, "not running", ""});
    }

    // Loaded by name through the dynamic loader. A failure means nothing can reach a keypad in USB
    // keyboard mode.
    if (probe.LibraryLoads(kHidLibrary)) {
        results.push_back({"HID library", true, std::string(kHidLibrary) + " loads", ""});
    } else {
        results.push_back({"HID library", false,
                           std::string(kHidLibrary) +
                               " is missing: no keypad in USB keyboard mode can be reached",
                           "sudo apt-get install libhidapi-hidraw0"});
    }
}

// Windows has no device groups, udev or ModemManager: the drivers and the HID API instead,
// and a plain word on what cannot be checked from here.
void CheckWindowsSystem(SetupProbe& probe, const SetupCheckInput& input,
                        std::vector<SetupCheckResult>& results) {
    // Only detected devices, which have a name, get a driver line; paths from Kavlo.ini are
    // skipped.
    for (const SerialDeviceInfo& device : input.serialDevices) {
        if (!device.name.empty()) {
            results.push_back({"driver", true,
                               device.name + ": " +
                                   (device.driver.empty() ? std::string("no driver named")
                                                          : "driver " + device.driver),
                               ""});
        }
    }
    if (probe.LibraryLoads(kWindowsHidLibrary)) {
        results.push_back({"HID library", true, std::string(kWindowsHidLibrary) + " loads", ""});
    } else {
        results.push_back({"HID library", false,
                           std::string(kWindowsHidLibrary) +
                               " is missing: no keypad in USB keyboard mode can be reached",
                           "repair Windows: the HID API is part of it"});
    }
    // Always ok, so Grade never makes it a warning or a failure.
    results.push_back({"not checked", true,
                       "whether Windows lets this user open a keypad in USB keyboard mode, and "
                       "the driver's modem lines, show only when the loader uses them",
                       ""});
}

void CheckFiles(SetupProbe& probe, const SetupCheckInput& input,
                std::vector<SetupCheckResult>& results) {
    std::string folder = input.dataFolder;
    // Strips trailing slashes but keeps a lone "/": "/home/u/data//" becomes "/home/u/data", and
    // "/" stays "/".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    const int folderError = probe.AccessError(folder);
    if (folderError == 0) {
        results.push_back({"data folder", true, folder + " is readable and writable", ""});
    } else if (folderError == ENOENT) {
        results.push_back(
            {"data folder", false, folder + " does not exist",
             "mkdir -p " + ShellQuote(folder) + " (or start padwright317 once, which makes it)"});
    } else {
        results.push_back(
            {"data folder", false, folder + ": " + std::strerror(folderError),
             "sudo chown $USER " + ShellQuote(folder) + " && chmod u+rwx " + ShellQuote(folder)});
    }

    const std::string& ini = input.iniPath;
    // A missing ini is reported with the search fix and returns before the access check.
    if (!probe.Exists(ini)) {
        results.push_back({"Kavlo.ini", false, ini + " does not exist yet, so no port is set",
                           "kavlo-cli search (finds the keypad and writes Kavlo.ini)"});
        return;
    }
    const int iniError = probe.AccessError(ini);
    if (iniError == 0) {
        results.push_back({"Kavlo.ini", true, ini + " is readable and writable", ""});
    } else {
        results.push_back(
            {"Kavlo.ini", false, ini + ": " + std::strerror(iniError),
             "sudo chown $USER " + ShellQuote(ini) + " && chmod u+rw " + ShellQuote(ini)});
    }
}

// What stops a download with these settings fails; the rest of what is not ok warns.
void Grade(const SetupCheckInput& input, std::vector<SetupCheckResult>& results) {
    const bool hid = input.settings.bBrontelK;
    bool portOpens = false;
    for (const SetupCheckResult& r : results) {
        // True when the loader's own port result is ok. In HID mode that result is ok whenever a
        // keypad is plugged in.
        portOpens |= r.check == "COM port" && r.ok;
    }
    // dataFolder keeps its trailing separator, so with "/d/" an ini at "/d/Kavlo.ini" counts as
    // inside. Then a data folder problem is also an ini problem, and it fails.
    const bool iniInDataFolder = input.iniPath.starts_with(input.dataFolder);
    // Results that are ok keep warning false. Checks not named below ("COM port", "Kavlo.ini",
    // "driver") stay failures when not ok.
    for (SetupCheckResult& r : results) {
        if (r.ok) {
            continue;
        }
        // HID problems stop a download only when the settings use the Brontel-K over HID.
        if (r.check == "udev rule" || r.check == "HID library" || r.check == "keypad") {
            r.warning = !hid;
        } else if (r.check == "group") {
            // The loader's own port opens all the same (a port of its own, a test terminal).
            r.warning = portOpens;
        } else if (r.check == "port" || r.check == "ModemManager") {
            r.warning = true;  // another device of the system; a disturbance, not a stop
        } else if (r.check == "data folder") {
            r.warning = !iniInDataFolder;
        }
    }
}

}  // namespace

// Order matters: UdevFix writes to the first folder, and CheckSystem reports the first folder that
// holds the rule.
std::vector<std::string> UdevRuleFolders() {
    return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
}

// The order of the calls is the order of the results. Grade runs last because it reads the "COM
// port" result and grades every result collected.
std::vector<SetupCheckResult> RunSetupChecks(SetupProbe& probe, const SetupCheckInput& input) {
    std::vector<SetupCheckResult> results;
    if (!input.windows) {
        CheckGroups(probe, input, results);
    }
    CheckDevices(probe, input, results);
    CheckConfiguredPort(probe, input, results);
    if (input.windows) {
        CheckWindowsSystem(probe, input, results);
    } else {
        CheckSystem(probe, results);
    }
    CheckFiles(probe, input, results);
    Grade(input, results);
    return results;
}

// A word made only of the listed characters comes back as it is: /dev/ttyUSB0 stays unquoted.
// Anything else, the empty word included, goes in single quotes. Each quote inside becomes '\''
// (close, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& word) {
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789/._-+:=@,") == std::string::npos) {
        return word;
    }
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace loader
