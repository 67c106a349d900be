// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>

#include "loader_bench.h"
#include "sim/fault_plan.h"

namespace loader {
namespace {

// The log head that every serial case shares: WriteIniPort(3) writes ComPort=3 with the default
// BaudRate=9600, and the log reports that as COM3 at 9600.
const std::string kCom3 =
    "Reading KAVLO.INI:\r\n INI   : Found port setting (COM3, Baud=9600)."
    "\r\nChecking for Brontel on COM port:";
// The two lines that end the log whenever the device cannot be reached. They come after both the
// contact step and the version step report Failed.
const std::string kNotFound =
    "\r\n RS232 : ERROR! Brontel not found.\r\n ===> Check your Brontel cable or adjust Port "
    "Setup.";

// One identification road: the simulated device, whether another program holds the port or the
// device stays silent, and everything the view and state must show afterwards.
struct SerialCase {
    const char* name;
    sim::DeviceConfig config;
    bool busy;
    bool silent;
    // The whole expected log text, compared for equality rather than searched.
    std::string log;
    const char* connection;
    const char* version;
    const char* firmware;
    // Expected Nv box text, decided by the letter and status flags: at the same firmware 'r' gives
    // Programmed and 'R' gives Blank, and v5.6 with flags 0x14 gives Blank while flags 0 gives
    // Unknown.
    const char* nv;
    const char* bootloader;
    // Also decides the expected port label colour (green when true, red when false) and whether
    // DeviceConnection ends up non-zero.
    bool download;
    // Expected state of both erase buttons, ROM and NV alike. The bootloader-mode row expects
    // download enabled but erase disabled.
    bool erase;
};

// Sets exactLetter on every config it builds. statusFlags stays unset unless flags is passed,
// which only the v5.6 and bootloader rows do.
sim::DeviceConfig Config(char letter, uint8_t fw, const char* version = "BRONTEL SIM V6.2",
                         std::optional<int> flags = std::nullopt) {
    sim::DeviceConfig c;
    c.letter = letter;
    c.exactLetter = true;
    c.firmwareVersion = fw;
    c.versionText = version;
    c.statusFlags = flags;
    return c;
}

// Each row runs on a fresh bench with the same INI, so only the device, the fault plan and the
// busy flag differ between rows.
TEST(IdentificationTest, SerialRoads) {
    const std::string found =
        kCom3 +
        "\r\n RS232 : Contacting device. SUCCESS.\r\n RS232 : Getting version "
        "information. SUCCESS.";
    // The firmware byte shows in the Firmware box as its two hex digits: 0x62 gives "62", 0x11
    // gives "11". An unanswered identification leaves that box empty.
    const SerialCase cases[] = {
        {"v6.2 answering r: programmed user area", Config('r', 0x62), false, false, found,
         "Connection type = RS232", "BRONTEL SIM V6.2    (SIM-0001)", "62", "Programmed",
         "Installed", true, true},
        {"v6.2 answering R: blank user area", Config('R', 0x62), false, false, found,
         "Connection type = RS232", "BRONTEL SIM V6.2    (SIM-0001)", "62", "Blank", "Installed",
         true, true},
        {"v5.6 with user-blank flag", Config('V', 0x56, "BRONTEL V5.6", 0x14), false, false, found,
         "Connection type = USB CDC Virtual COM", "BRONTEL V5.6", "56", "Blank", "Installed", true,
         true},
        {"v5.6 without flags", Config('u', 0x56, "BRONTEL V5.6", 0), false, false, found,
         "Connection type = Virtual COM", "BRONTEL V5.6", "56", "Unknown", "Installed", true, true},
        {"bootloader mode v1.1", Config('R', 0x11, "Bootloader v1.10", 0), false, false, found,
         "Connection type = RS232", "Bootloader v1.10", "11", "Unknown", "Installed", true, false},
        {"silent device", Config('R', 0x62), false, true,
         kCom3 +
             "\r\n RS232 : Contacting device. Failed.\r\n RS232 : Getting version "
             "information. Failed." +
             kNotFound,
         "Connection type = unknown", "Version = unknown", "", "Unknown", "n/a", false, false},
        {"port busy", Config('R', 0x62), true, false,
         kCom3 +
             "\r\n RS232 : Contacting device. Can't open COM. Failed.\r\n RS232 : Getting "
             "version information. Failed." +
             kNotFound +
             "\r\n ===> Cannot open COM3 (/dev/ttyS2): in use by another program. Close that "
             "program "
             "(a terminal, another loader) and try again.",
         "Connection type = unknown", "Version = unknown", "", "Unknown", "n/a", false, false},
    };
    for (const SerialCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultPlan faults;
        // The silent row keeps the answering device's config and adds a kNoReply fault to the
        // plan.
        if (c.silent) {
            faults.Add({sim::FaultKind::kNoReply, false, 0x05, 0});
        }
        LoaderBench b(c.config, faults);
        // A busy port makes the contact step say "Can't open COM" and adds a final in-use line
        // naming COM3 and its device path.
        b.port.SetBusy(c.busy);
        b.WriteIniPort(3);
        b.commands.Identify();
        EXPECT_EQ(b.view.log, c.log);
        // The port box comes from the INI alone, so it reads the same whether or not the device
        // answered.
        EXPECT_EQ(b.view.Box_(Box::kFilePort), "Port = COM3  (9600 baud)");
        EXPECT_EQ(b.view.Box_(Box::kFilePort2), c.connection);
        EXPECT_EQ(b.view.Box_(Box::kBrontel), c.version);
        EXPECT_EQ(b.view.Box_(Box::kFirmware), c.firmware);
        EXPECT_EQ(b.view.Box_(Box::kNv), c.nv);
        EXPECT_EQ(b.view.Box_(Box::kBootloader), c.bootloader);
        EXPECT_EQ(b.view.Button_(ToolButton::kDownload), c.download);
        EXPECT_EQ(b.view.Button_(ToolButton::kEraseRom), c.erase);
        EXPECT_EQ(b.view.Button_(ToolButton::kEraseNv), c.erase);
        EXPECT_EQ(b.view.Label_(Label::kFilePort),
                  c.download ? LabelColor::kGreen : LabelColor::kRed);
        // DeviceConnection stays zero exactly in the rows where download stays disabled.
        EXPECT_EQ(b.state.DeviceConnection != 0, c.download);
        // Whatever the outcome, identification must leave the panel not busy and the port closed.
        EXPECT_FALSE(b.view.panel.busy);
        EXPECT_FALSE(b.port.IsOpen());
    }
}

TEST(IdentificationTest, VirtualComLeavesBrontelLabelAndShowsDelayLine) {
    // Letter 'U' is expected to be stored as DeviceConnection 'V', and the port label still turns
    // green.
    sim::DeviceConfig config = Config('U', 0x62);
    config.baudRate = 19200;
    LoaderBench b(config);
    // DownloadDelay in the INI adds its own log line after the port line, and BaudRate=19200 shows
    // in the port line.
    b.WriteIni("[Com Port Configuration]\r\nComPort=12\r\nBaudRate=19200\r\nDownloadDelay=50\r\n");
    b.commands.Identify();
    EXPECT_EQ(b.view.log,
              "Reading KAVLO.INI:\r\n INI   : Found port setting (COM12, Baud=19200)."
              "\r\n       : DownloadDelay = 50\r\nChecking for Brontel on COM port:"
              "\r\n RS232 : Contacting device. SUCCESS.\r\n RS232 : Getting version "
              "information. SUCCESS.");
    EXPECT_EQ(b.state.DeviceConnection, 'V');
    EXPECT_EQ(b.view.Label_(Label::kFilePort), LabelColor::kGreen);
    // An answering keypad is expected to fill the Brontel2 and model-number boxes as well.
    EXPECT_EQ(b.view.Box_(Box::kBrontel2), "Simulated keypad");
    EXPECT_EQ(b.view.Box_(Box::kModelNumber), "712/716/717/718/721");
}

// A delay beyond its bounds made every pause vanish (or last for days); the log says what the
// file held and what is used, and the identification runs on the clamped value.
TEST(IdentificationTest, DelayOutsideItsBoundsIsClampedWithALogLine) {
    LoaderBench b(Config('R', 0x62));
    // 2147483647 is the largest 32-bit int and lies far above the 1000 ms bound. The value used is
    // therefore 1000, and the log adds a line naming both numbers.
    b.WriteIni("[Com Port Configuration]\r\nComPort=3\r\nDownloadDelay=2147483647\r\n");
    b.commands.Identify();
    // Cuts the log at "\r\nChecking" so only the INI lines are compared; the rest depends on the
    // device.
    EXPECT_EQ(b.view.log.substr(0, b.view.log.find("\r\nChecking")),
              "Reading KAVLO.INI:\r\n INI   : Found port setting (COM3, Baud=9600)."
              "\r\n       : DownloadDelay = 1000"
              "\r\n       : Kavlo.ini holds DownloadDelay=2147483647, outside 0 to 1000 ms; "
              "using 1000.");
    EXPECT_EQ(b.state.Settings.DownloadDelay.Ms(), 1000);
    // Identification still succeeds on the clamped delay: DeviceConnection is set from the 'R'
    // answer.
    EXPECT_EQ(b.state.DeviceConnection, 'R');

    // A run-only delay replaces the file's value: nothing to tell about the file.
    RunSettings run;
    run.downloadDelay = common::DownloadDelay::Clamped(20);
    // The run setting is set on the same bench after the first Identify, so the INI still holds
    // the out-of-range value. The log must nonetheless say nothing about it now.
    b.commands.SetRunSettings(run);
    // Cleared so the search below sees only the second identification's text.
    b.view.log.clear();
    b.commands.Identify();
    EXPECT_EQ(b.view.log.find("Kavlo.ini holds"), std::string::npos) << b.view.log;
}

TEST(IdentificationTest, NoPortSetTouchesNothing) {
    // A bench with no INI written: the log reports the missing ComPort and stops there.
    LoaderBench b;
    b.commands.Identify();
    EXPECT_EQ(b.view.log,
              "Reading KAVLO.INI:\r\nINI   : ERROR! No Kavlo.ini ComPort value."
              "\r\n        Click on \"Port Setup\" to change port settings.");
    // Every box equals that of a default TargetPanel and download stays enabled, so the panel is
    // left untouched.
    EXPECT_EQ(b.view.panel.boxes, TargetPanel{}.boxes);
    EXPECT_TRUE(b.view.Button_(ToolButton::kDownload));
    // The port records no events at all, so it was neither opened nor probed.
    EXPECT_TRUE(b.port.Events().empty());
}

TEST(IdentificationTest, HidRoads) {
    // With bBrontelK=1 and no ComPort, the road goes over USB HID, and the log head names the
    // keyboard port and the USB prefix.
    const std::string head =
        "Reading KAVLO.INI:\r\n INI   : Found port setting Brontel-K\r\nChecking for "
        "Brontel-K on USB HID:\r\n USB   : Contacting device. ";
    {
        SCOPED_TRACE("found, bootloader flag set");
        LoaderBench b;
        b.WriteIni("[Com Port Configuration]\r\nbBrontelK=1\r\n");
        // One HID device at a hidraw path. The status report set below is what it answers with.
        b.hid.AddDevice("/dev/hidraw3");
        // The bytes this fake device returns as its status report; the boxes checked below are
        // what the identification is expected to make of them.
        b.hid.statusReport = {0, 0x62, 0x00, 0x01, 0x80, 0x00};
        b.commands.Identify();
        EXPECT_EQ(b.view.log, head + "SUCCESS.\r\n USB   : Getting version data. SUCCESS.");
        EXPECT_EQ(b.view.Box_(Box::kFilePort), "Keyboard Port (Brontel-K)");
        EXPECT_EQ(b.view.Box_(Box::kFilePort2), "Connection type = USB HID");
        EXPECT_EQ(b.view.Box_(Box::kBrontel), "Brontel-K v6.2");
        EXPECT_EQ(b.view.Box_(Box::kFirmware), "62");
        EXPECT_EQ(b.view.Box_(Box::kBootloader), "Yes");
        // The memory state is judged before the report arrives: version 0 at start.
        EXPECT_EQ(b.view.Box_(Box::kNv), "Unknown");
        EXPECT_EQ(b.view.Box_(Box::kModelNumber), "712/716/717/718/721");
        // The HID road stores DeviceConnection 'K' and enables erasing.
        EXPECT_EQ(b.state.DeviceConnection, 'K');
        EXPECT_TRUE(b.view.Button_(ToolButton::kEraseRom));
    }
    {
        SCOPED_TRACE("absent");
        // No device added: contact and version steps both fail, and the not-found lines follow
        // with the USB prefix instead of RS232.
        LoaderBench b;
        b.WriteIni("[Com Port Configuration]\r\nbBrontelK=1\r\n");
        b.commands.Identify();
        EXPECT_EQ(b.view.log, head +
                                  "Failed.\r\n USB   : Getting version data. Failed."
                                  "\r\n USB   : ERROR! Brontel not found.\r\n ===> Check your "
                                  "Brontel cable or adjust Port Setup.");
        EXPECT_EQ(b.view.Box_(Box::kBootloader), "n/a");
        EXPECT_EQ(b.view.Box_(Box::kBrontel), "Version = unknown");
        EXPECT_FALSE(b.view.Button_(ToolButton::kDownload));
        EXPECT_FALSE(b.view.Button_(ToolButton::kEraseNv));
    }
    {
        SCOPED_TRACE("present, but not this user's to open");
        LoaderBench b;
        b.WriteIni("[Com Port Configuration]\r\nbBrontelK=1\r\n");
        // AddDevice returns the key under which openErrors makes opening that device fail with
        // EACCES, so the device is found but cannot be opened.
        b.hid.openErrors[b.hid.AddDevice("/dev/hidraw3")] = EACCES;
        b.commands.Identify();
        // rfind landing at the size difference means the log ends with the permission-denied text.
        EXPECT_EQ(b.view.log.rfind(kHidPermissionDeniedText),
                  b.view.log.size() - std::string(kHidPermissionDeniedText).size())
            << b.view.log;
        // FailureReason gives the same cause as one short line.
        EXPECT_EQ(b.commands.FailureReason(),
                  "USB HID: a Brontel-K is present, but this user may not open it");
    }
}

// A port this user may not open, or one another program holds: the lines of an absent port
// and a line that says which it is and what to do.
class RefusingPort : public SerialPort {
public:
    // error is the errno that LastOpenError hands back. Open always returns kCannotOpen, so
    // identification takes the can't-open road every time.
    explicit RefusingPort(int error) : error_(error) {}
    OpenResult Open(const std::string&, const LineSettings&) override {
        return OpenResult::kCannotOpen;
    }
    bool IsOpen() const override { return false; }
    void Close() override {}
    // Probe reports false and Read yields zero bytes, so nothing from this port can look like an
    // answer.
    bool Probe(const std::string&) override { return false; }
    int LastOpenError() const override { return error_; }
    int Read(uint8_t*, int) override { return 0; }
    void Write(const uint8_t*, int) override {}
    void Purge() override {}
    void Flush() override {}

private:
    int error_;
};

TEST(IdentificationTest, PortThatWillNotOpenSaysWhy) {
    // Each errno paired with the closing text of the log it should produce for COM5.
    const struct {
        int error;
        std::string tail;
    } cases[] = {
        {EACCES,
         "adjust Port Setup.\r\n ===> Permission denied on COM5 (/dev/ttyUSB0): add your user to "
         "the "
         "\"dialout\" group (sudo usermod -aG dialout $USER), then log in again."},
        {EBUSY,
         "adjust Port Setup.\r\n ===> Cannot open COM5 (/dev/ttyUSB0): in use by another program. "
         "Close that program (a terminal, another loader) and try again."},
        {ENOENT,
         "adjust Port Setup.\r\n ===> Cannot open COM5 (/dev/ttyUSB0): No such file or directory."},
    };
    // EACCES and EBUSY get their own advice, while ENOENT ends with the system's text for the
    // error.
    for (const auto& c : cases) {
        LoaderBench b;
        RefusingPort refusing(c.error);
        // A second LoaderCommands built on the refusing port instead of the simulated one. It
        // shares the bench's view, prompter, HID backend, clock and data folder, so the bench's
        // INI and log still apply.
        LoaderCommands commands(b.view, b.prompter, {refusing, b.hid, b.clock},
                                LoaderPaths::InDataFolder(b.DataFolder()));
        b.WriteIniPort(5);
        commands.Identify();
        // Whatever the errno, the contact step reports the can't-open failure; ends_with then
        // checks the cause line.
        EXPECT_NE(b.view.log.find("Can't open COM. Failed."), std::string::npos);
        EXPECT_TRUE(b.view.log.ends_with(c.tail)) << c.error << ": " << b.view.log;
    }
}

TEST(IdentificationTest, PingEmptiesTheBoxesAndLogFirst) {
    LoaderBench b;
    b.view.log = "old text";
    b.commands.Panel().Text(Box::kBrontel2) = "old info";
    b.commands.Panel().Text(Box::kRom) = "Blank";
    // Ping is expected to clear the log and the stale boxes before it reads the INI.
    b.commands.Ping();
    // rfind from position 0 can only match at the start, so this checks that the log begins with
    // the INI heading.
    EXPECT_EQ(b.view.log.rfind("Reading KAVLO.INI:", 0), 0u);
    EXPECT_EQ(b.view.Box_(Box::kBrontel2), "");
    EXPECT_EQ(b.view.Box_(Box::kRom), "");
}

// A keypad left in echo mode inside a macro by a loader that stopped half-way: the echo-off
// of the identification is data there, so the first try hears its own bytes echoed. Staying
// quiet past the time the keypad gives up lets the second try find it; a keypad that never
// gives up is reported with what to do.
TEST(IdentificationTest, AKeypadLeftEchoingIsAskedAgainAfterAQuietPause) {
    // abandonMs 3000 lets the simulated keypad give up after that long; 0 leaves it waiting
    // forever.
    for (const bool givesUp : {true, false}) {
        SCOPED_TRACE(givesUp);
        sim::DeviceConfig config = LoaderBench::RsDevice();
        config.abandonMs = givesUp ? 3000 : 0;
        LoaderBench b(config);
        b.WriteIniPort(3);
        // The bytes of a download cut off part-way, fed to the device one at a time. The resize
        // calls pad the sequence with zeros and then with ten 'A' bytes.
        std::vector<uint8_t> cut = {0x40, 0x45, 0x01, 0x1B, 1, 25};
        cut.resize(cut.size() + 25, 0);
        for (uint8_t x : {0x1B, 2, 0, 0, 0, 0, 100}) {
            cut.push_back(x);
        }
        cut.resize(cut.size() + 10, 'A');  // stopped ten bytes into a 100-byte macro
        for (uint8_t x : cut) {
            b.device.Receive(x, b.clock.NowMs());
        }
        // Takes what the device has output so far, so the identification starts with nothing
        // pending from the cut-off download.
        b.device.TakeOutput();
        const int64_t start = b.clock.NowMs();

        // Identify returns true only when the keypad gave up and the second try found it.
        EXPECT_EQ(b.commands.Identify(), givesUp);
        // Both cases wait at least 4000 ms of virtual time, longer than the 3000 ms the giving-up
        // keypad needs.
        EXPECT_GE(b.clock.NowMs() - start, 4000);  // the quiet pause
        const std::string contact =
            givesUp ? "Contacting device. SUCCESS." : "Contacting device. Failed.";
        EXPECT_NE(b.view.log.find(contact), std::string::npos) << b.view.log;
        if (givesUp) {
            EXPECT_TRUE(b.view.log.ends_with(
                "\r\n ===> The keypad was still in a download that had been cut off; it was "
                "left to give up, then asked again."))
                << b.view.log;
            // A recovered keypad leaves no failure reason, even though the log explains the
            // recovery.
            EXPECT_TRUE(b.commands.FailureReason().empty());
        } else {
            EXPECT_NE(b.view.log.find("it is still in a download that was cut off. Unplug it"),
                      std::string::npos)
                << b.view.log;
            EXPECT_NE(b.commands.FailureReason().find("still in a download that was cut off"),
                      std::string::npos);
        }
    }
}

// A keypad that answers hears one identification, with no pause added.
TEST(IdentificationTest, AHealthyKeypadHearsOneIdentification) {
    // The default bench device is RsDevice, a keypad on RS232 that answers at once.
    LoaderBench b;
    b.WriteIniPort(3);
    const int64_t start = b.clock.NowMs();
    ASSERT_TRUE(b.commands.Identify());
    // The device counted exactly one command with code 0x05, so no second try was made.
    EXPECT_EQ(b.device.CommandCount(0x05), 1);
    // Under 3000 ms of virtual time, so the 4000 ms quiet pause of the echoing case was not taken.
    EXPECT_LT(b.clock.NowMs() - start, 3000);
}

}  // namespace
}  // namespace loader
