// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "loader_bench.h"
#include "sim/fault_plan.h"

namespace loader {
namespace {

using common::Answer;

// Selects which erase command Erase runs.
enum class EraseArea { kRom, kUser };

// The erase's result number; nothing when it was not attempted.
std::optional<int> Erase(LoaderCommands& commands, EraseArea command) {
    // Both branches turn the command's result into its error number. Nothing is returned when the
    // command gave no result, as on Cancel or before version 0x40.
    if (command == EraseArea::kRom) {
        const auto result = commands.EraseRom();
        return result ? std::optional<int>(ErrorNumber(*result)) : std::nullopt;
    }
    const auto result = commands.EraseUser();
    return result ? std::optional<int>(ErrorNumber(*result)) : std::nullopt;
}

// One erase scenario. The flags choose the transport, a port or device that cannot be opened, and
// a device that rejects the erase.
struct EraseCase {
    const char* name;
    EraseArea command;
    bool hid;
    bool busy;
    bool refuse;  // the device refuses the erase (serial) or reports it failed (HID)
    // The exact text the confirmation must ask.
    const char* question;
    std::string log;
    // Only the two successful ROM erases expect the Brontel box emptied; a user erase leaves it as
    // it was.
    bool panelEmptied;
};

TEST(EraseCommandsTest, Roads) {
    const EraseCase cases[] = {
        {"ROM over COM", EraseArea::kRom, false, false, false,
         "Erase all settings back to factory defaults?",
         "\r\nErasing Brontel ROM content:\r\n...Erasing ROM.\r\n...ERASE COMPLETE.", true},
        {"ROM over COM, port in use", EraseArea::kRom, false, true, false,
         "Erase all settings back to factory defaults?",
         "\r\nErasing Brontel ROM content:\r\n...Erasing ROM.\r\n...ERASE FAILED. Recommend "
         "replugging Brontel.\r\n...Could not open COM port.\r\n ===> Cannot open "
         "COM3 (/dev/ttyS2): in use by another program. Close that program (a terminal, another "
         "loader) and try again.",
         false},
        {"ROM over COM, refused", EraseArea::kRom, false, false, true,
         "Erase all settings back to factory defaults?",
         "\r\nErasing Brontel ROM content:\r\n...Erasing ROM.\r\n...ERASE FAILED. Recommend "
         "replugging Brontel.",
         false},
        {"ROM over HID", EraseArea::kRom, true, false, false,
         "Erase Brontel-K ROM back to USB/RS232?",
         "\r\nErasing Brontel-K ROM:\r\n...ERASE COMPLETE. (Adjust Port Setup to continue)", true},
        {"ROM over HID, device gone", EraseArea::kRom, true, true, false,
         "Erase Brontel-K ROM back to USB/RS232?",
         "\r\nErasing Brontel-K ROM:\r\n...ERASE FAILED.\r\n...Could not open COM port.", false},
        {"user over COM", EraseArea::kUser, false, false, false,
         "Erase USER Custom Key Definitions?",
         "\r\nErasing Brontel USER content:\r\n...Erasing USER.\r\n...ERASE COMPLETE.", false},
        {"user over COM, refused", EraseArea::kUser, false, false, true,
         "Erase USER Custom Key Definitions?",
         "\r\nErasing Brontel USER content:\r\n...Erasing USER.\r\n...ERASE FAILED. Recommend "
         "2-button hard reset.",
         false},
        {"user over HID", EraseArea::kUser, true, false, false,
         "Erase USER Custom Key Definitions?",
         "\r\nErasing Brontel USER content:\r\n...Erasing USER.\r\n...ERASE COMPLETE.", false},
        {"user over HID, still programmed", EraseArea::kUser, true, false, true,
         "Erase USER Custom Key Definitions?",
         "\r\nErasing Brontel USER content:\r\n...Erasing USER.\r\n...ERASE FAILED. Recommend "
         "2-button hard reset.",
         false},
    };
    for (const EraseCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultPlan faults;
        // Over serial, a rejection is a wrong reply to the erase's command code: 0x13 for ROM and
        // 0x16 for user. Over HID, the status report carries it instead.
        if (c.refuse && !c.hid) {
            faults.Add({sim::FaultKind::kWrongReply, false,
                        static_cast<uint8_t>(c.command == EraseArea::kRom ? 0x13 : 0x16), 0});
        }
        LoaderBench b(LoaderBench::RsDevice(), faults);
        if (c.hid) {
            // Found over HID, as the identification before an erase finds it.
            std::string path = b.hid.AddDevice("/dev/hidraw1");
            // The last byte of the report is the only one the cases vary: 0 where the case
            // refuses, 4 otherwise.
            b.hid.statusReport = {0, 0x62, 0, 1, 0x80, static_cast<uint8_t>(c.refuse ? 0 : 4)};
            RunSettings hid;
            hid.hid = true;
            b.commands.SetRunSettings(hid);
            // Identification over HID must succeed first. The ENOENT open error is added after it,
            // so only the erase's own open fails.
            ASSERT_TRUE(b.commands.Identify());
            if (c.busy) {
                b.hid.openErrors[path] = ENOENT;
            }
        }
        b.Identified('R', 0x62);
        b.state.Settings.bBrontelK = c.hid;
        b.port.SetBusy(c.busy && !c.hid);
        b.commands.Panel().Text(Box::kBrontel) = "BRONTEL V6.2";
        // Seeding "old" lets the exact log comparison prove that the erase replaced the log rather
        // than appended to it.
        b.view.log = "old";
        b.prompter.Push(Answer::kOk);

        std::optional<int> result = Erase(b.commands, c.command);
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(b.prompter.Records().size(), 1u);
        EXPECT_EQ(b.prompter.Records()[0].caption, "Confirm Brontel Erase");
        EXPECT_EQ(b.prompter.Records()[0].text, c.question);
        EXPECT_EQ(b.view.log, c.log);
        EXPECT_EQ(b.view.Box_(Box::kBrontel), c.panelEmptied ? "" : "BRONTEL V6.2");
        // The hourglass stays for two more seconds after the last line.
        EXPECT_EQ(b.clock.NowMs() - b.view.lastTextAtMs, 2000);
        // On every road, success or failure, the busy state is cleared and both the serial port
        // and the HID device end closed.
        EXPECT_FALSE(b.view.panel.busy);
        EXPECT_FALSE(b.port.IsOpen());
        EXPECT_FALSE(b.hid.IsOpen());
    }
}

// Cancel yields no result and empties the log instead of leaving "old". No port events occur, so
// the device is never touched.
TEST(EraseCommandsTest, CancelLeavesAnEmptyLogAndTheDeviceAlone) {
    for (EraseArea command : {EraseArea::kRom, EraseArea::kUser}) {
        LoaderBench b;
        b.Identified('R', 0x40);
        b.view.log = "old";
        b.prompter.Push(Answer::kCancel);
        std::optional<int> result = Erase(b.commands, command);
        EXPECT_EQ(result, std::nullopt);
        EXPECT_EQ(b.view.log, "");
        EXPECT_TRUE(b.port.Events().empty());
    }
}

// 0x3F is one below the 0x40 that the cancel test uses. Here no question is asked, the log keeps
// "old", and no result comes back.
TEST(EraseCommandsTest, BeforeV4NothingHappens) {
    for (EraseArea command : {EraseArea::kRom, EraseArea::kUser}) {
        LoaderBench b;
        b.Identified('R', 0x3F);
        b.view.log = "old";
        std::optional<int> result = Erase(b.commands, command);
        EXPECT_EQ(result, std::nullopt);
        EXPECT_EQ(b.view.log, "old");
        EXPECT_TRUE(b.prompter.Records().empty());
    }
}

}  // namespace
}  // namespace loader
