// SPDX-License-Identifier: GPL-3.0-or-later
// Every fault the simulated device can show, through the commands a script runs: each one
// fails with its number and a reason in words, never silently.
#include <gtest/gtest.h>

#include "loader_bench.h"
#include "sim/fault_plan.h"

namespace loader {
namespace {

using sim::FaultKind;

// The command each case runs after identification.
enum class FaultCommand { kIdentify, kDownloadHex, kDownloadRom, kEraseUser };
// A port in use or a device gone, set up on the bench before the command.
enum class Trouble { kNone, kBusy, kUnplugged };

struct FaultCase {
    const char* name;
    FaultCommand command;
    // Nothing means no injected fault, as in the busy and unplugged cases.
    std::optional<sim::Fault> fault;
    Trouble trouble;
    // Which number goes with which fault is shown only by the table: for example, no echo and
    // hang-up both give 1 during a download.
    std::optional<int> number;  // the operation's number; nothing: not attempted
    const char* reason;         // the reason starts so
};

// Targets a reply to the command with this code. The default occurrence is 0.
sim::Fault CommandFault(FaultKind kind, uint8_t code, int occurrence = 0) {
    sim::Fault f;
    f.kind = kind;
    f.code = code;
    f.occurrence = occurrence;
    return f;
}

// Targets the device's echo of sent bytes instead of a command reply. Every table case passes
// occurrence 3.
sim::Fault EchoFault(FaultKind kind, int occurrence) {
    sim::Fault f;
    f.kind = kind;
    f.echo = true;
    f.occurrence = occurrence;
    return f;
}

// Runs the command as kavlo-cli does: identify first, then the operation. The operation's
// number, or nothing when it was not attempted.
std::optional<int> RunCommand(LoaderBench& b, FaultCommand command) {
    // A failed identification returns nothing. Every identify case, and every busy or unplugged
    // case, therefore expects no number.
    if (!b.commands.Identify()) {
        return std::nullopt;
    }
    std::optional<DeviceResult> result;
    switch (command) {
        case FaultCommand::kIdentify:
            // Identification alone counts as success with number 0.
            return 0;
        case FaultCommand::kDownloadHex:
            // A user image is placed in the held state directly, so the download needs no file
            // dialog.
            b.HoldUserImage(kFileHex, 0x00);
            result = b.commands.Download().result;
            break;
        case FaultCommand::kDownloadRom:
            b.Hold(kFileRom);
            result = b.commands.Download().result;
            break;
        case FaultCommand::kEraseUser:
            // The erase asks for confirmation. OK is queued so that the command goes on to the
            // device.
            b.prompter.Push(common::Answer::kOk);
            result = b.commands.EraseUser();
            break;
    }
    // The device result's number, or nothing when the operation produced no result.
    return result ? std::optional<int>(result->number) : std::nullopt;
}

// Each case runs on a fresh bench with its own fault plan. The number must match exactly, and the
// failure reason need only begin with the given text.
TEST(FaultTableTest, EveryFaultFailsWithItsNumberAndAReason) {
    const std::string port = "COM3 (/dev/ttyS2)";
    const FaultCase cases[] = {
        {"identify, no reply", FaultCommand::kIdentify, CommandFault(FaultKind::kNoReply, 0x05),
         Trouble::kNone, std::nullopt, "no Brontel answered on COM3 (/dev/ttyS2)"},
        {"identify, wrong reply", FaultCommand::kIdentify,
         CommandFault(FaultKind::kWrongReply, 0x05), Trouble::kNone, std::nullopt,
         "the device on COM3 (/dev/ttyS2) answered the connection"},
        {"identify, hang-up", FaultCommand::kIdentify, CommandFault(FaultKind::kHangUp, 0x05),
         Trouble::kNone, std::nullopt, "no Brontel answered on COM3 (/dev/ttyS2)"},
        {"identify, busy", FaultCommand::kIdentify, std::nullopt, Trouble::kBusy, std::nullopt,
         "Cannot open COM3 (/dev/ttyS2): in use by another program"},
        {"identify, unplugged", FaultCommand::kIdentify, std::nullopt, Trouble::kUnplugged,
         std::nullopt, "Cannot open COM3 (/dev/ttyS2): No such file or directory"},

        {"download, no echo", FaultCommand::kDownloadHex, EchoFault(FaultKind::kNoReply, 3),
         Trouble::kNone, 1, "USER BURN FAIL! Error # : 1: the device stopped echoing"},
        {"download, wrong echo", FaultCommand::kDownloadHex, EchoFault(FaultKind::kWrongReply, 3),
         Trouble::kNone, 20, "USER BURN FAIL! Error # : 20: the device echoed a byte other"},
        {"download, hang-up", FaultCommand::kDownloadHex, EchoFault(FaultKind::kHangUp, 3),
         Trouble::kNone, 1, "USER BURN FAIL! Error # : 1: "},
        {"download, no reply", FaultCommand::kDownloadRom, CommandFault(FaultKind::kNoReply, 0x13),
         Trouble::kNone, 1002, "ROM BURN FAIL! Error # : 1002: the device did not answer"},
        {"download, wrong reply", FaultCommand::kDownloadRom,
         CommandFault(FaultKind::kWrongReply, 0x13), Trouble::kNone, 1001,
         "ROM BURN FAIL! Error # : 1001: the device refused to erase"},
        {"download, bad read-back", FaultCommand::kDownloadRom,
         CommandFault(FaultKind::kWrongReply, 0x11), Trouble::kNone, 1005,
         "ROM BURN FAIL! Error # : 1005: the device did not read the block back"},
        {"download, busy", FaultCommand::kDownloadHex, std::nullopt, Trouble::kBusy, std::nullopt,
         "Cannot open COM3 (/dev/ttyS2): in use by another program"},

        {"erase, no reply", FaultCommand::kEraseUser, CommandFault(FaultKind::kNoReply, 0x16),
         Trouble::kNone, 2, "ERASE FAILED: the device did not answer the erase (error 2)"},
        {"erase, wrong reply", FaultCommand::kEraseUser, CommandFault(FaultKind::kWrongReply, 0x16),
         Trouble::kNone, 1, "ERASE FAILED: the device refused the erase"},
        {"erase, hang-up", FaultCommand::kEraseUser, CommandFault(FaultKind::kHangUp, 0x16),
         Trouble::kNone, 2, "ERASE FAILED: the device did not answer the erase (error 2)"},
        {"erase, unplugged", FaultCommand::kEraseUser, std::nullopt, Trouble::kUnplugged,
         std::nullopt, "Cannot open COM3 (/dev/ttyS2): No such file or directory"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultPlan plan;
        if (c.fault) {
            plan.Add(*c.fault);
        }
        LoaderBench b(LoaderBench::RsDevice(), plan);
        b.WriteIniPort(3);
        // Busy and unplugged are set up before the command, so identification is the first step to
        // meet them.
        b.port.SetBusy(c.trouble == Trouble::kBusy);
        if (c.trouble == Trouble::kUnplugged) {
            b.device.Unplug();
        }
        EXPECT_EQ(RunCommand(b, c.command), c.number);
        // Only the start of FailureReason is compared, so wording after the given text may change
        // without failing the case.
        EXPECT_TRUE(b.commands.FailureReason().starts_with(c.reason)) << b.commands.FailureReason();
    }
}

}  // namespace
}  // namespace loader
