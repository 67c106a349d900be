// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "loader_bench.h"
#include "sim/fault_plan.h"
#include "tests/support/common_fakes/scripted_prompter.h"

namespace loader {
namespace {

using common::Answer;
using common::MessageIcon;
using Kind = testsupport::ScriptedPrompter::Record::Kind;

// The exact texts the download checks show; the tests compare them character for character, so a
// change in the loader's wording must be matched here.
const char* kCdcQuestion =
    "You are attempting to download a USB CDC setting to an RS232 Brontel. This will not work "
    "unless you later substitute a USB cable for the RS232 one. Continue?";
const char* kHidQuestion =
    "You are attempting to download a USB HID setting to an RS232 Brontel. This will not work "
    "unless you later substitute a USB cable for the RS232 one. Continue?";
const char* kHostQuestion =
    "You are attempting to download a USB Host Mode setting to a pre- v4 Brontel. This "
    "parameter will be ignored. Continue?";
const char* kCdcNotice =
    "USB CDC class virtual com is only supported on Brontels with version 5.60 firmware and "
    "later.  Please update your Brontel first.";
const char* kFlashWarning =
    "Flash update takes approximately 30 seconds. Do NOT disconnect or power down your Brontel "
    "while the flash programming is in progress!";

// Collects each prompt's text in the order shown, so a test can compare the whole sequence of
// questions and notices at once.
std::vector<std::string> Texts(const testsupport::ScriptedPrompter& prompter) {
    std::vector<std::string> texts;
    for (const auto& r : prompter.Records()) {
        texts.push_back(r.text);
    }
    return texts;
}

// Remaining time is expected minus elapsed: 17000 − 12000 = 5000 ms shows as "5 s"; an expected
// time of 0 leaves only the elapsed part; 20 s against 17 s shows 0 s left; a minute or more uses
// two-digit seconds, 65000 ms as "1 min 05 s" with 200000 − 65000 = 135000 ms left as "2 min 15
// s".
TEST(DownloadCommandTest, TimeBesideTheBar) {
    struct Case {
        int64_t elapsedMs, expectedMs;
        const char* text;
    };
    for (const Case& c : {Case{12'000, 17'000, "12 s, about 5 s left"}, Case{12'000, 0, "12 s"},
                          Case{20'000, 17'000, "20 s, about 0 s left"},
                          Case{65'000, 200'000, "1 min 05 s, about 2 min 15 s left"}}) {
        ProgressBar bar;
        bar.elapsedMs = c.elapsedMs;
        bar.expectedMs = c.expectedMs;
        EXPECT_EQ(TimeText(bar), c.text);
    }
}

// Opens a 300-byte user image from the command line, identifies, downloads, then checks the log,
// the memory box, the bytes the simulated device received, the bar, the buttons and the port, and
// last that Erase USER blanks the memory box again.
TEST(DownloadCommandTest, UserImageMainRoadSendsTheImageAndReportsSuccess) {
    LoaderBench b;
    b.WriteIniPort(3);
    std::vector<uint8_t> bytes = LoaderBench::UserImageBytes(0x00, 300);
    b.commands.OpenCommandLine({b.WriteHex("defs.hex", bytes)});
    b.commands.Identify();
    // Stops early if Identify did not record the connection the later checks assume.
    ASSERT_EQ(b.state.DeviceConnection, 'R');

    // Read before the download, so the change from Blank to Programmed shows the download itself
    // updated the panel.
    const std::string memoryBefore = b.view.Box_(Box::kNv);
    const DownloadOutcome outcome = b.commands.Download();
    EXPECT_EQ(outcome.ResultNumber(), 0);
    EXPECT_FALSE(outcome.closeLoader);
    EXPECT_EQ(b.view.log, "\r\nDownloading USER HEX file:\r\n...USER BURN SUCCESS!");
    // The panel shows what the keypad now holds; Erase USER then empties it again.
    EXPECT_EQ(memoryBefore, "Blank");
    EXPECT_EQ(b.view.Box_(Box::kNv), "Programmed");
    EXPECT_EQ(b.device.LastImage(), bytes);
    EXPECT_TRUE(b.prompter.Records().empty());
    // The estimate holds on the simulated device, and the bar carried it with the time taken.
    ASSERT_TRUE(outcome.expectedMs && outcome.durationMs);
    // The measured duration must lie within 5% of the estimate: for an estimate of 10000 ms, 9500
    // to 10500 ms passes.
    EXPECT_NEAR(*outcome.durationMs, *outcome.expectedMs, *outcome.expectedMs * 0.05);
    EXPECT_EQ(b.view.bar.expectedMs, *outcome.expectedMs);
    EXPECT_EQ(b.view.estimateMs, outcome.expectedMs);
    EXPECT_GT(b.view.bar.elapsedMs, *outcome.durationMs / 2);
    // One bar step per byte (and one for the success line, logged before the bar is
    // switched off); all six buttons were off meanwhile.
    EXPECT_EQ(b.view.bar.maximum, 300);
    // 300 data bytes plus the success line give 301 steps against a maximum of 300.
    EXPECT_EQ(b.view.progressSteps, 301);
    // Buttons recorded while the transfer ran; afterwards the bar is disabled and back at 0, every
    // panel button is enabled again and the port is closed.
    for (bool enabled : *b.view.buttonsDuringTransfer) {
        EXPECT_FALSE(enabled);
    }
    EXPECT_FALSE(b.view.bar.enabled);
    EXPECT_EQ(b.view.bar.position, 0);
    for (bool enabled : b.view.panel.buttons) {
        EXPECT_TRUE(enabled);
    }
    EXPECT_FALSE(b.view.panel.busy);
    EXPECT_FALSE(b.port.IsOpen());

    // Erase USER takes an answer from the prompter; OK is queued so it goes ahead.
    b.prompter.Push(Answer::kOk);
    ASSERT_TRUE(b.commands.EraseUser());
    EXPECT_EQ(b.view.Box_(Box::kNv), "Blank");
}

TEST(DownloadCommandTest, UserImageChecksAskAndRefuseByModeConnectionAndVersion) {
    struct Case {
        const char* name;
        FileType type;
        uint8_t mode;
        uint8_t letter;
        uint8_t firmware;
        std::vector<Answer> answers;
        std::vector<std::string> asked;
        bool transfer;
    };
    // The CDC question comes for the RS232 letters ('r', 'R'), the host-mode question for pre-v4
    // firmware, and questions come before the notice; the CDC notice, for firmware below v5.6,
    // ends the download even after OK, while a Cancel stops before any later prompt.
    const Case cases[] = {
        {"CDC to RS232 v5.5, OK then refused",
         kFileHex,
         0x71,
         'r',
         0x55,
         {Answer::kOk},
         {kCdcQuestion, kCdcNotice},
         false},
        {"CDC to RS232, Cancel",
         kFileHex,
         0x71,
         'R',
         0x62,
         {Answer::kCancel},
         {kCdcQuestion},
         false},
        {"CDC to RS232 v6.2, OK", kFileHex, 0x70, 'R', 0x62, {Answer::kOk}, {kCdcQuestion}, true},
        {"HID setting from the .ckd image",
         kFileCkd,
         0x30,
         'R',
         0x62,
         {Answer::kOk},
         {kHidQuestion},
         true},
        {"HID setting over virtual COM", kFileHex, 0x30, 'U', 0x62, {}, {}, true},
        {"host mode to pre-v4, Cancel",
         kFileHex,
         0x10,
         'U',
         0x39,
         {Answer::kCancel},
         {kHostQuestion},
         false},
        {"CDC to pre-v4 on RS232",
         kFileHex,
         0x70,
         'R',
         0x39,
         {Answer::kOk, Answer::kOk},
         {kCdcQuestion, kHostQuestion, kCdcNotice},
         false},
        {"CDC over CDC v5.6", kFileHex, 0x70, 'V', 0x56, {}, {}, true},
    };
    // SCOPED_TRACE adds the case name to any failure reported in this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b;
        b.HoldUserImage(kFileHex, 0x00);
        b.HoldUserImage(c.type, c.mode);
        b.Identified(c.letter, c.firmware);
        for (Answer a : c.answers) {
            b.prompter.Push(a);
        }
        // 0 for a finished transfer, nullopt when refused or cancelled before one began, and an
        // error number such as -1 or 4003 when it failed (see RomFailures).
        std::optional<int> result = b.commands.Download().ResultNumber();
        EXPECT_EQ(Texts(b.prompter), c.asked);
        for (const auto& r : b.prompter.Records()) {
            // Every prompt of these checks, question or notice, carries the same caption and
            // warning icon.
            EXPECT_EQ(r.caption, "Kavlo: Possible Brontel Conflict");
            EXPECT_EQ(r.icon, MessageIcon::kWarning);
        }
        if (c.transfer) {
            EXPECT_EQ(result, 0);
            // rfind with position 0 can only match at the start, so this checks the log begins
            // with the line for the file's kind; the .ckd image logs as CKD.
            EXPECT_EQ(b.view.log.rfind(c.type == kFileHex ? "\r\nDownloading USER HEX file:"
                                                          : "\r\nDownloading USER CKD file:",
                                       0),
                      0u);
        } else {
            EXPECT_EQ(result, std::nullopt);
            // A Cancel, and a refusal after OK, both leave only the Cancelled line in the log.
            EXPECT_EQ(b.view.log, "\r\n...Cancelled.");
        }
    }
}

// Each case ends in one prompt and no download; with no answer queued, the flash warning question
// ends in Cancelled just like the refusals.
TEST(DownloadCommandTest, UpgradeChecks) {
    struct Case {
        const char* name;
        uint8_t letter;
        uint8_t bootloader;
        const char* versionText;
        uint8_t firmware;
        uint8_t upgrade;
        const char* caption;
        const char* text;
    };
    const char* kIncompatible = "Kavlo: Versions incompatible";
    // Bootloader cases give the bootloader version by text and byte (v1.00 with 0x10, v1.10 with
    // 0x11): a new image (0x64) needs v1.1 and an old one (0x55) v1.00; on APP firmware a new
    // image needs v6+ hardware and an old one is refused on v6.2.
    const Case cases[] = {
        {"virtual COM", 'U', 'Y', "APP", 0x62, 0x64, "Kavlo: Flash Update Note",
         "Flash upgrades must be performed over RS232 only!"},
        {"no bootloader", 'R', 'N', "APP", 0x62, 0x64, "Kavlo: Version Not Compatible",
         "Your Brontel does not support flash upgrade."},
        {"version missing", 'r', 'y', "APP", 0x62, 0x00, "Kavlo: File read issue",
         "File version of UPG file missing!"},
        {"bootloader v1.0, new image", 'R', 'Y', "Bootloader v1.00", 0x10, 0x64, kIncompatible,
         "Brontel Bootloader must be v1.1+ for this UPG file!"},
        {"bootloader v1.1, old image", 'R', 'Y', "Bootloader v1.10", 0x11, 0x55, kIncompatible,
         "Brontel Bootloader must be v1.00 for this UPG file!"},
        {"old hardware, new image", 'R', 'Y', "APP", 0x55, 0x64, kIncompatible,
         "Brontel must be v6+ hardware to use this UPG file!"},
        {"v6.2, old image", 'R', 'Y', "APP", 0x62, 0x55, kIncompatible,
         "UPG file too old for this Brontel! Must be v6.0+."},
        {"bootloader v1.1, new image", 'R', 'Y', "Bootloader v1.10", 0x11, 0x64, "Firmware Upgrade",
         kFlashWarning},
        {"v6.2, new image", 'R', 'Y', "APP", 0x62, 0x64, "Firmware Upgrade", kFlashWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b;
        b.Hold(kFileUpg);
        // Set directly rather than read from a file; 0x00 is the case named version missing.
        b.state.Files.upgradeImage.version = c.upgrade;
        b.Identified(c.letter, c.firmware, c.bootloader, c.versionText);
        EXPECT_EQ(b.commands.Download().ResultNumber(), std::nullopt);
        ASSERT_EQ(b.prompter.Records().size(), 1u);
        const auto& r = b.prompter.Records()[0];
        EXPECT_EQ(r.caption, c.caption);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.icon, MessageIcon::kWarning);
        // Only the flash warning is a question; every refusal is a notice.
        EXPECT_EQ(r.kind,
                  std::string(c.caption) == "Firmware Upgrade" ? Kind::kQuestion : Kind::kNotice);
        EXPECT_EQ(b.view.log, "\r\n...Cancelled.");
    }
}

// These refusals come before anything is logged or the port touched: one prompt, an empty log, no
// port events.
TEST(DownloadCommandTest, RefusalsWithoutLogLine) {
    struct Case {
        const char* name;
        FileType type;
        uint8_t firmware;
        bool hid;
        const char* caption;
        const char* text;
        MessageIcon icon;
    };
    const Case cases[] = {
        {"ROM on v3.9", kFileRom, 0x39, false, "Brontel Download",
         "ROM download requires firmware v4.0 or higher.", MessageIcon::kWarning},
        {"scanner on v6.1", kFileScn, 0x61, false, "Brontel Download",
         "SCN download requires firmware v6.20 or higher.", MessageIcon::kWarning},
        {"HID mode, user image", kFileHex, 0x62, true, "Kavlo Command Rejected",
         "Brontel cannot be in HID (Brontel-K) mode for this operation.\r\nErase USER, change "
         "Port settings to COM and try again.",
         MessageIcon::kNone},
        {"HID mode, no file", kFileNone, 0x62, true, "Kavlo Command Rejected", nullptr,
         MessageIcon::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b;
        b.Hold(c.type);
        b.Identified('R', c.firmware);
        b.state.Settings.bBrontelK = c.hid;
        EXPECT_EQ(b.commands.Download().ResultNumber(), std::nullopt);
        ASSERT_EQ(b.prompter.Records().size(), 1u);
        EXPECT_EQ(b.prompter.Records()[0].caption, c.caption);
        // The no-file case checks only its caption: HID mode is refused before the missing file is
        // reported, unlike NothingToDownload's own text and log line.
        if (c.text != nullptr) {
            EXPECT_EQ(b.prompter.Records()[0].text, c.text);
        }
        EXPECT_EQ(b.prompter.Records()[0].icon, c.icon);
        EXPECT_EQ(b.view.log, "");
        EXPECT_TRUE(b.port.Events().empty());
    }
}

// hostType 7 is the setting the test name calls CDC; on firmware 0x55, below v5.60, only the
// notice is shown, with no question, and the download cancels.
TEST(DownloadCommandTest, RomCdcSettingNeedsV560) {
    LoaderBench b;
    b.Hold(kFileRom);
    b.state.Files.romImage.hostType = 7;
    b.Identified('R', 0x55);
    EXPECT_EQ(b.commands.Download().ResultNumber(), std::nullopt);
    EXPECT_EQ(Texts(b.prompter), std::vector<std::string>{kCdcNotice});
    EXPECT_EQ(b.view.log, "\r\n...Cancelled.");
}

// With no file held, the user is told to open one and the log gives the reason.
TEST(DownloadCommandTest, NothingToDownload) {
    LoaderBench b;
    b.Identified('R', 0x62);
    EXPECT_EQ(b.commands.Download().ResultNumber(), std::nullopt);
    ASSERT_EQ(b.prompter.Records().size(), 1u);
    EXPECT_EQ(b.prompter.Records()[0].text, "You must open a file before you can download!");
    EXPECT_EQ(b.view.log, "\r\nDownload cancelled: no data file specified.");
}

// A failed read may leave stale or half-written data of that kind: never send it, and say
// why in the log.
TEST(DownloadCommandTest, RefusesAfterAFailedReadOfTheKindHeldSayingWhy) {
    // A good HEX file is opened first so a HEX image is held; each later failed read must drop it
    // instead of letting those old bytes be sent.
    LoaderBench b;
    b.Identified('R', 0x62);
    b.fileToChoose = b.WriteHex("good.hex", LoaderBench::UserImageBytes(0));
    b.Open();
    b.WriteFile("lf.hex", "\"0A\"\n\"0B\"\n");
    b.WriteFile("bad.upg", "Firmware\r\n");
    const struct {
        std::string file;
        std::string refusal;
    } cases[] = {
        {"gone.hex", "Cannot read \"" + b.Path("gone.hex") + "\": No such file or directory."},
        {"lf.hex", "Cannot read \"" + b.Path("lf.hex") +
                       "\": line 1 ends in LF alone, not CR LF: the line ends were converted (by "
                       "version control or a file transfer, for example); convert them back "
                       "to CR LF or export the file again."},
        {"bad.upg", "Cannot read \"" + b.Path("bad.upg") +
                        "\": cannot be read as Device Firmware Upgrade (.UPG)."},
    };
    for (const auto& c : cases) {
        // Clearing keeps only this case's prompts, so the count checks one refusal per file.
        b.prompter.Clear();
        b.fileToChoose = b.Path(c.file);
        b.Open();
        EXPECT_EQ(b.commands.Download().ResultNumber(), std::nullopt) << c.file;
        ASSERT_EQ(b.prompter.Records().size(), 1u) << c.file;
        EXPECT_EQ(b.prompter.Records()[0].caption, "Brontel Download");
        // Compares only the last log line, from the final CR LF to the end.
        EXPECT_EQ(b.view.log.substr(b.view.log.rfind("\r\n")),
                  "\r\nDownload cancelled: the file could not be read: " + c.refusal);
    }
    // No case opened the port.
    EXPECT_TRUE(b.port.Events().empty());

    // A good read of the kind makes it downloadable again.
    b.fileToChoose = b.Path("good.hex");
    b.Open();
    EXPECT_EQ(b.commands.Download().ResultNumber(), 0);
}

// An Intel HEX firmware image named .hex holds no download bytes: it is refused by its first
// line, and nothing to send is no success.
TEST(DownloadCommandTest, FileWithNothingToSendIsAFailedRead) {
    LoaderBench b;
    b.Identified('R', 0x62);
    b.WriteFile("firmware.hex", ":10100000021040000000000000000000000000008E\r\n:00000001FF\r\n");
    b.fileToChoose = b.Path("firmware.hex");
    b.Open();
    EXPECT_NE(b.view.log.find("\r\n...File read failed."), std::string::npos) << b.view.log;
    EXPECT_NE(b.view.log.find("firmware.hex\": line 1 (:101000000210400...) is not a download "
                              "file line"),
              std::string::npos)
        << b.view.log;
    // The later download is refused with no result, and no SUCCESS line appears.
    EXPECT_EQ(b.commands.Download().ResultNumber(), std::nullopt);
    EXPECT_EQ(b.view.log.find("SUCCESS"), std::string::npos) << b.view.log;
    EXPECT_TRUE(b.port.Events().empty());
}

// A port held by another program gives -1 with the reason spelled out in the log; a simulated
// wrong reply gives 4003 with advice to Erase ROM.
TEST(DownloadCommandTest, RomFailures) {
    {
        SCOPED_TRACE("port busy");
        LoaderBench b;
        b.Hold(kFileRom);
        b.Identified('R', 0x62);
        b.port.SetBusy(true);
        EXPECT_EQ(b.commands.Download().ResultNumber(), -1);
        EXPECT_EQ(b.view.log,
                  "\r\nDownloading ROM file:\r\n...ROM BURN FAIL! Error # : -1 Could not open "
                  "COM port.\r\n ===> Cannot open COM3 (/dev/ttyS2): in use by another program. "
                  "Close that program (a terminal, another loader) and try again.");
        EXPECT_FALSE(b.view.bar.enabled);
        EXPECT_EQ(b.view.bar.position, 0);
        // Erase ROM is enabled again after the failure.
        EXPECT_TRUE(b.view.Button_(ToolButton::kEraseRom));
    }
    {
        SCOPED_TRACE("first key data block refused at the load step");
        sim::FaultPlan faults;
        faults.Add({sim::FaultKind::kWrongReply, false, 0x12, 4});
        LoaderBench b(LoaderBench::RsDevice(), faults);
        b.Hold(kFileRom);
        b.Identified('R', 0x62);
        // Set before the download to show a failed ROM download leaves the Brontel box as it was,
        // while a successful one empties it (next test).
        b.commands.Panel().Text(Box::kBrontel) = "kept";
        EXPECT_EQ(b.commands.Download().ResultNumber(), 4003);
        const std::string tail =
            "\r\n...ROM BURN FAIL! Error # : 4003\r\n...Recommend \"Erase ROM\" to clear "
            "Brontel!";
        // Compares only the log's last tail.size() characters.
        EXPECT_EQ(b.view.log.substr(b.view.log.size() - tail.size()), tail);
        // The ROM bar runs to 75 and is back at 0 after the failure.
        EXPECT_EQ(b.view.bar.maximum, 75);
        EXPECT_EQ(b.view.bar.position, 0);
        EXPECT_EQ(b.view.Box_(Box::kBrontel), "kept");
        EXPECT_FALSE(b.port.IsOpen());
    }
}

// With AutoDownload set, a successful ROM download asks to close the loader, and the clock shows
// 1000 ms passed after the last text was painted.
TEST(DownloadCommandTest, AutomaticRomDownloadClosesOneSecondAfterSuccess) {
    LoaderBench b;
    b.Hold(kFileRom);
    b.Identified('R', 0x62);
    b.state.AutoDownload = true;
    b.commands.Panel().Text(Box::kBrontel) = "old";
    EXPECT_TRUE(b.commands.Download().closeLoader);
    EXPECT_EQ(b.view.log.substr(b.view.log.rfind("\r\n")), "\r\n...ROM BURN SUCCESS!");
    EXPECT_EQ(b.clock.NowMs() - b.view.lastTextAtMs, 1000);
    // The window waits under the hourglass, so its result is painted before the wait.
    EXPECT_EQ(b.view.lastBusyAtMs, b.view.lastTextAtMs);
    EXPECT_FALSE(b.view.panel.busy);
    // Unlike a failure, success leaves the bar full at 75 and the Brontel box emptied.
    EXPECT_EQ(b.view.bar.position, 75);
    EXPECT_EQ(b.view.Box_(Box::kBrontel), "");
}

TEST(DownloadCommandTest, UpgradeRunsThroughTheBootloaderAndEmptiesThePanel) {
    LoaderBench b;
    b.WriteIniPort(3);
    b.commands.Identify();
    b.Hold(kFileUpg);
    UpgradeImage& image = b.state.Files.upgradeImage;
    // Flash is filled with 0xFF, then the 0x200 bytes from 0x1000 get their address's low byte, so
    // the image holds content in one range only.
    image.flash.fill(0xFF);
    for (int a = 0x1000; a < 0x1200; ++a) {
        image.flash[a] = static_cast<uint8_t>(a);
    }
    image.version = 0x64;
    b.prompter.Push(Answer::kOk);
    EXPECT_EQ(b.commands.Download().ResultNumber(), 0);
    EXPECT_EQ(b.view.log.rfind("\r\nUpgrading Flash Firmware:\r\n...Switching to bootloader.", 0),
              0u);
    EXPECT_GT(b.view.estimateMs.value_or(0), 0);
    EXPECT_EQ(b.view.log.substr(b.view.log.rfind("\r\n")), "\r\n...FLASH UPGRADE SUCCESS!");
    // Maximum and step count are both 708, counted as 707 steps plus one for the success line.
    EXPECT_EQ(b.view.bar.maximum, 708);
    EXPECT_EQ(b.view.progressSteps, 707 + 1);
    // After an upgrade the file/port and firmware boxes are emptied and Erase ROM and Erase NV
    // disabled, while Download stays enabled.
    EXPECT_EQ(b.view.Box_(Box::kFilePort), "");
    EXPECT_EQ(b.view.Box_(Box::kFirmware), "");
    EXPECT_FALSE(b.view.Button_(ToolButton::kEraseRom));
    EXPECT_FALSE(b.view.Button_(ToolButton::kEraseNv));
    EXPECT_TRUE(b.view.Button_(ToolButton::kDownload));
}

// A scanner download logs its steps but never moves the bar (0 steps, maximum 1), and even with
// AutoDownload set it does not close the loader.
TEST(DownloadCommandTest, ScannerLeavesTheBarAloneAndAsksForAPowerCycle) {
    LoaderBench b;
    b.Hold(kFileScn);
    b.Identified('R', 0x62);
    b.state.Files.scannerBlock.length = 300;
    b.state.AutoDownload = true;
    const DownloadOutcome outcome = b.commands.Download();
    EXPECT_EQ(outcome.ResultNumber(), 0);
    EXPECT_EQ(b.view.log,
              "\r\nUpgrading scanner settings:\r\n...Send data to "
              "Brontel\r\n...Verify sent "
              "data\r\n...Burn scanner settings\r\n...SCANNER CONFIGURATION SUCCESS!\r\n...Please "
              "power-cycle the Brontel.");
    EXPECT_EQ(b.view.progressSteps, 0);
    EXPECT_EQ(b.view.bar.maximum, 1);
    EXPECT_FALSE(outcome.closeLoader);

    // A busy port fails with -1 and still asks for a power cycle; FailureReason holds the reason
    // without the advice sentence.
    b.port.SetBusy(true);
    EXPECT_EQ(b.commands.Download().ResultNumber(), -1);
    EXPECT_EQ(b.view.log,
              "\r\nUpgrading scanner settings:\r\n...SCANNER "
              "CONFIGURATION FAIL! Error # : -1"
              "\r\n...Please power-cycle the Brontel. Could not open COM port."
              "\r\n ===> Cannot open COM3 (/dev/ttyS2): in use by another program. Close that "
              "program (a terminal, another loader) and try again.");
    EXPECT_EQ(b.commands.FailureReason(),
              "Cannot open COM3 (/dev/ttyS2): in use by another program");
}

}  // namespace
}  // namespace loader
