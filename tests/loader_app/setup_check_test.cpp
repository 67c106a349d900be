// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/setup_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <set>

namespace loader {
namespace {

// A user "ana" at a workbench: everything in order unless a test changes it.
class FakeProbe : public SetupProbe {
public:
    bool root = false;
    std::vector<std::string> groups = {"ana", "dialout", "plugdev"};
    std::map<std::string, std::vector<std::string>> members = {{"dialout", {"ana"}}};
    // Any path not listed is owned by dialout, the group the user is in.
    std::map<std::string, std::string> owners;  // path -> group; default dialout
    std::map<std::string, int> openErrors;      // path -> errno; default 0
    std::map<std::string, int> accessErrors;    // path -> errno; default 0
    std::set<std::string> files = {"/etc/udev/rules.d/70-brontel-k.rules",
                                   "/home/ana/Documents/Quorvel/Padwright317/Kavlo.ini"};
    std::set<std::string> processes = {"systemd", "bash"};
    bool hidLibrary = true;

    bool IsRoot() override { return root; }
    std::string UserName() override { return "ana"; }
    std::vector<std::string> ProcessGroups() override { return groups; }
    std::vector<std::string> GroupMembers(const std::string& group) override {
        // operator[] gives an empty member list for a group that is not listed.
        return members[group];
    }
    std::string OwnerGroup(const std::string& path) override {
        auto it = owners.find(path);
        return it == owners.end() ? "dialout" : it->second;
    }
    int OpenError(const std::string& path, bool) override {
        auto it = openErrors.find(path);
        return it == openErrors.end() ? 0 : it->second;
    }
    int AccessError(const std::string& path) override {
        auto it = accessErrors.find(path);
        return it == accessErrors.end() ? 0 : it->second;
    }
    bool Exists(const std::string& path) override { return files.count(path) != 0; }
    bool ProcessRunning(const std::string& name) override { return processes.count(name) != 0; }
    bool LibraryLoads(const std::string& name) override {
        // Only the two HID library names load, and only while hidLibrary is true.
        return hidLibrary && (name == kHidLibrary || name == kWindowsHidLibrary);
    }
};

class SetupCheck : public ::testing::Test {
protected:
    // Configured COM5 resolves through the serial device list to /dev/ttyUSB0, and one HID keypad
    // is present at /dev/hidraw0.
    SetupCheck() {
        input_.dataFolder = "/home/ana/Documents/Quorvel/Padwright317/";
        input_.iniPath = input_.dataFolder + "Kavlo.ini";
        input_.settings.SetComPort(5);
        SerialDeviceInfo usb;
        usb.name = "ttyUSB0";
        usb.path = "/dev/ttyUSB0";
        usb.comPorts = {5};
        input_.serialDevices.push_back(usb);
        HidKeypadInfo keypad;
        keypad.path = "/dev/hidraw0";
        input_.hidKeypads.push_back(keypad);
    }

    // The checks are run fresh on each call, so a test can change probe_ or input_ between calls.
    std::vector<SetupCheckResult> Run() { return RunSetupChecks(probe_, input_); }

    // The results of one check, failed ones first in the message.
    std::vector<SetupCheckResult> Of(const std::string& check) {
        std::vector<SetupCheckResult> found;
        for (const SetupCheckResult& r : Run()) {
            if (r.check == check) {
                found.push_back(r);
            }
        }
        return found;
    }
    SetupCheckResult One(const std::string& check) {
        auto found = Of(check);
        EXPECT_EQ(found.size(), 1u) << check;
        // If the check is absent, a default result is returned so the test can go on after the
        // failed expectation.
        return found.empty() ? SetupCheckResult{} : found.front();
    }

    FakeProbe probe_;
    SetupCheckInput input_;
};

TEST_F(SetupCheck, AllPassOnAGoodWorkbench) {
    const auto results = Run();
    std::vector<std::string> checks;
    for (const SetupCheckResult& r : results) {
        EXPECT_TRUE(r.ok) << r.check << ": " << r.text;
        EXPECT_TRUE(r.fix.empty()) << r.check;
        checks.push_back(r.check);
    }
    // The run reports its checks in exactly this order.
    EXPECT_EQ(checks, (std::vector<std::string>{"group", "port", "keypad", "COM port", "udev rule",
                                                "ModemManager", "HID library", "data folder",
                                                "Kavlo.ini"}));
    EXPECT_EQ(One("port").text, "/dev/ttyUSB0 (COM5) opens");
    EXPECT_EQ(One("COM port").text, "the loader's port COM5 = /dev/ttyUSB0 opens");
}

TEST_F(SetupCheck, GroupMembership) {
    probe_.groups = {"ana"};
    probe_.members["dialout"] = {};
    SetupCheckResult r = One("group");
    EXPECT_FALSE(r.ok);
    // The user is missing both from the session's groups and from the group's member list, so the
    // fix adds the user to the group.
    EXPECT_EQ(r.fix, "sudo usermod -aG dialout $USER, then log out and in again");

    // Added already, but this session began before: only a new log-in helps.
    probe_.members["dialout"] = {"ana"};
    r = One("group");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.fix.find("newgrp dialout"), std::string::npos) << r.fix;
    EXPECT_EQ(r.fix.find("usermod"), std::string::npos) << r.fix;

    // The group is the one that owns the devices (uucp on some systems), never root.
    probe_.owners["/dev/ttyUSB0"] = "uucp";
    probe_.groups = {"ana", "dialout"};
    r = One("group");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.text.find("uucp"), std::string::npos);
    probe_.owners["/dev/ttyUSB0"] = "root";
    // A root-owned device does not make root the required group, so the check passes.
    EXPECT_TRUE(One("group").ok);

    probe_.root = true;
    probe_.groups = {"root"};
    // Running as root passes the group check, whatever the session's groups are.
    EXPECT_TRUE(One("group").ok);
}

TEST_F(SetupCheck, EachDeviceSaysWhyItDoesNotOpen) {
    struct Case {
        int error;
        const char* text;
        const char* fix;
    };
    const Case cases[] = {
        {EACCES, "/dev/ttyUSB0 (COM5): no permission to open it", "usermod"},
        {EBUSY, "/dev/ttyUSB0 (COM5): in use by another program", "fuser -v /dev/ttyUSB0"},
        {ENOENT, "/dev/ttyUSB0 (COM5): not there", "plug"},
        {ENOTTY, "/dev/ttyUSB0 (COM5): not a serial device", "ls -l /dev/ttyUSB0"},
    };
    // With the user out of dialout's member list, the fix for EACCES is the usermod one.
    probe_.members["dialout"] = {};
    for (const Case& c : cases) {
        probe_.openErrors["/dev/ttyUSB0"] = c.error;
        SetupCheckResult r = One("port");
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.text, c.text);
        EXPECT_NE(r.fix.find(c.fix), std::string::npos) << r.fix;
        // The configured COM5 is the same device, so it fails too.
        EXPECT_FALSE(One("COM port").ok) << c.text;
    }
}

TEST_F(SetupCheck, KeypadNodeNeedsTheUdevRule) {
    probe_.openErrors["/dev/hidraw0"] = EACCES;
    probe_.files.erase("/etc/udev/rules.d/70-brontel-k.rules");
    SetupCheckResult keypad = One("keypad");
    EXPECT_FALSE(keypad.ok);
    EXPECT_NE(keypad.fix.find("sudo tee /etc/udev/rules.d/70-brontel-k.rules"), std::string::npos);
    EXPECT_NE(keypad.fix.find("udevadm trigger"), std::string::npos);
    SetupCheckResult rule = One("udev rule");
    EXPECT_FALSE(rule.ok);
    // Both checks give the same fix, which installs the rule into /etc.
    EXPECT_EQ(rule.fix, keypad.fix);

    // Installed in the system's folder, after the keypad arrived: replugging is the fix.
    probe_.files.insert("/usr/lib/udev/rules.d/70-brontel-k.rules");
    EXPECT_TRUE(One("udev rule").ok);
    EXPECT_NE(One("keypad").fix.find("plug it in again"), std::string::npos);
}

TEST_F(SetupCheck, TheUdevFixWritesTheShippedRule) {
    std::ifstream in(std::string(BRONTEL_SOURCE_DIR) + "/udev/70-brontel-k.rules");
    std::string line, rule;
    // The last line that is neither empty nor a comment is taken as the shipped rule.
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#') {
            rule = line;
        }
    }
    EXPECT_EQ(rule, kUdevRuleLine);
    // With no rule file present, the udev check fails and shows its fix.
    probe_.files.clear();
    // The quoted rule survives the shell: no single quote inside.
    EXPECT_NE(One("udev rule").fix.find("echo '" + rule + "' | sudo tee"), std::string::npos);
}

TEST_F(SetupCheck, TheConfiguredPort) {
    struct Case {
        const char* what;
        int comPort;
        std::map<int, std::string> portPaths;
        bool hid;
        std::map<std::string, int> openErrors;
        bool ok;
        const char* fixPart;
    };
    const Case cases[] = {
        {"none set", 0, {}, false, {}, false, "kavlo-cli search"},
        {"default table", 5, {}, false, {}, true, ""},
        {"gone from the default table",
         6,
         {},
         false,
         {{"/dev/ttyUSB1", ENOENT}},
         false,
         "kavlo-cli search"},
        {"a stable name that is gone",
         3,
         {{3, "/dev/serial/by-id/x"}},
         false,
         {{"/dev/serial/by-id/x", ENOENT}},
         false,
         "correct COM3 in section [Port Paths]"},
        {"above 16 without a path", 40, {}, false, {}, false, "[Port Paths]"},
        {"HID with a keypad", 0, {}, true, {}, true, ""},
    };
    for (const Case& c : cases) {
        // PortPaths and openErrors are replaced wholesale, so one case's entries never carry over
        // into the next.
        input_.settings.PortPaths = c.portPaths;
        input_.settings.SetComPort(c.comPort);
        input_.settings.bBrontelK = c.hid;
        probe_.openErrors = c.openErrors;
        SetupCheckResult r = One("COM port");
        EXPECT_EQ(r.ok, c.ok) << c.what << ": " << r.text;
        // An empty fixPart matches any fix, because find of an empty string returns 0. Passing
        // cases therefore check only ok.
        EXPECT_NE(r.fix.find(c.fixPart), std::string::npos) << c.what << ": " << r.fix;
    }
    input_.settings.bBrontelK = true;
    input_.hidKeypads.clear();
    // In HID mode with no keypad found, the configured port fails.
    EXPECT_FALSE(One("COM port").ok);
}

TEST_F(SetupCheck, SystemAndFiles) {
    probe_.processes.insert("ModemManager");
    probe_.hidLibrary = false;
    EXPECT_EQ(One("ModemManager").fix, "sudo systemctl disable --now ModemManager");
    EXPECT_EQ(One("HID library").fix, "sudo apt-get install libhidapi-hidraw0");

    const std::string folder = "/home/ana/Documents/Quorvel/Padwright317";
    // The probe is keyed by the folder without the trailing slash that input_.dataFolder carries.
    probe_.accessErrors[folder] = ENOENT;
    EXPECT_EQ(One("data folder").fix,
              "mkdir -p " + folder + " (or start padwright317 once, which makes it)");
    probe_.accessErrors[folder] = EACCES;
    EXPECT_NE(One("data folder").fix.find("chmod u+rwx " + folder), std::string::npos);

    probe_.accessErrors[folder + "/Kavlo.ini"] = EACCES;
    EXPECT_NE(One("Kavlo.ini").fix.find("chmod u+rw " + folder + "/Kavlo.ini"), std::string::npos);
    // Once the file is absent, the fix changes from chmod to a search that writes it.
    probe_.files.erase(folder + "/Kavlo.ini");
    EXPECT_NE(One("Kavlo.ini").fix.find("kavlo-cli search"), std::string::npos);
}

TEST(ShellQuote, OnlyWhereNeeded) {
    // Plain paths are left as they are. Spaces, $ and empty strings get single quotes, and an
    // embedded quote is closed, escaped and reopened.
    const std::pair<const char*, const char*> cases[] = {{"/dev/ttyUSB0", "/dev/ttyUSB0"},
                                                         {"/home/a b/x", "'/home/a b/x'"},
                                                         {"it's", "'it'\\''s'"},
                                                         {"", "''"},
                                                         {"$HOME", "'$HOME'"}};
    for (const auto& [word, quoted] : cases) {
        EXPECT_EQ(ShellQuote(word), quoted);
    }
}

// What stops a download with the settings in use fails; what may be needed later warns.
TEST_F(SetupCheck, FailsOnlyWhatStopsADownload) {
    const struct {
        const char* what;
        std::function<void(FakeProbe&, SetupCheckInput&)> change;
        const char* check;
        bool fails;
    } cases[] = {
        {"no udev rule, serial keypad",
         [](FakeProbe& p, SetupCheckInput&) {
             p.files.erase("/etc/udev/rules.d/70-brontel-k.rules");
         },
         "udev rule", false},
        {"no udev rule, HID keypad",
         [](FakeProbe& p, SetupCheckInput& i) {
             p.files.erase("/etc/udev/rules.d/70-brontel-k.rules");
             i.settings.bBrontelK = true;
         },
         "udev rule", true},
        {"no HID library, serial keypad",
         [](FakeProbe& p, SetupCheckInput&) { p.hidLibrary = false; }, "HID library", false},
        {"ModemManager", [](FakeProbe& p, SetupCheckInput&) { p.processes.insert("ModemManager"); },
         "ModemManager", false},
        {"not in dialout, port opens", [](FakeProbe& p, SetupCheckInput&) { p.groups = {"ana"}; },
         "group", false},
        {"not in dialout, port refused",
         [](FakeProbe& p, SetupCheckInput&) {
             p.groups = {"ana"};
             p.openErrors["/dev/ttyUSB0"] = EACCES;
         },
         "group", true},
        {"the configured port busy",
         [](FakeProbe& p, SetupCheckInput&) { p.openErrors["/dev/ttyUSB0"] = EBUSY; }, "COM port",
         true},
        {"no Kavlo.ini",
         [](FakeProbe& p, SetupCheckInput&) {
             p.files.erase("/home/ana/Documents/Quorvel/Padwright317/Kavlo.ini");
         },
         "Kavlo.ini", true},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh probe and a copy of the fixture's input, so changes do not
        // leak between cases.
        FakeProbe probe;
        SetupCheckInput input = input_;
        c.change(probe, input);
        bool seen = false;
        for (const SetupCheckResult& r : RunSetupChecks(probe, input)) {
            if (r.check == c.check && !r.ok) {
                seen = true;
                EXPECT_EQ(r.Fails(), c.fails) << c.what;
                // A failing result is either a failure or a warning, never both.
                EXPECT_EQ(r.warning, !c.fails) << c.what;
            }
        }
        // This guarantees that the named check actually did not pass in each case.
        EXPECT_TRUE(seen) << c.what;
    }
}

// On Windows: no groups, udev rule or ModemManager to ask for; the driver of each port, the
// HID API, and a plain word on what the check cannot see.
TEST_F(SetupCheck, WindowsChecksItsOwnSystem) {
    input_.windows = true;
    input_.serialDevices.front().name = "COM5";
    input_.serialDevices.front().path = "COM5";
    input_.serialDevices.front().driver = "usbser";
    probe_.groups.clear();
    for (const char* linuxOnly : {"group", "udev rule", "ModemManager"}) {
        EXPECT_TRUE(Of(linuxOnly).empty()) << linuxOnly;
    }
    ASSERT_EQ(Of("driver").size(), 1u);
    EXPECT_EQ(Of("driver").front().text, "COM5: driver usbser");
    ASSERT_EQ(Of("HID library").size(), 1u);
    EXPECT_NE(Of("HID library").front().text.find("hid.dll"), std::string::npos);
    EXPECT_EQ(Of("not checked").size(), 1u);
    ASSERT_EQ(Of("COM port").size(), 1u);
    // The serial device is named and opened as COM5, so no /dev path is involved.
    EXPECT_TRUE(Of("COM port").front().ok) << Of("COM port").front().text;

    probe_.openErrors["COM5"] = EBUSY;
    ASSERT_EQ(Of("port").size(), 1u);
    EXPECT_EQ(Of("port").front().text, "COM5: in use by another program");
    // On Windows the busy-port fix gives advice, but not the Linux fuser command.
    EXPECT_EQ(Of("port").front().fix.find("fuser"), std::string::npos);
    EXPECT_FALSE(Of("port").front().fix.empty());
}

}  // namespace
}  // namespace loader
