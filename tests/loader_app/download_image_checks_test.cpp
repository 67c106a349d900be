// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing is sent that the user did not mean: a user image that is not whole, or a .ckd whose
// keys 20 to 23 the conversion leaves out, is stopped or asked about before a byte goes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loader_bench.h"

namespace loader {
namespace {

using common::Answer;
using testsupport::ScriptedPrompter;
using Unsound = LoaderCommands::UnsoundImage;

// True when part occurs anywhere in text. An empty part always matches, because find returns 0 for
// it.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each case pairs an image with a policy for unsound images and the answers queued for the
// prompter. It then checks whether the bytes reach the device, which dialog is shown, and what the
// log, warnings and failure reason begin with.
TEST(DownloadImageChecks, AnImageThatIsNotWholeIsRefusedAskedOrForced) {
    const std::vector<uint8_t> whole = LoaderBench::UserImageBytes(0, 600);
    // Keeping only the first 100 of the 600 bytes makes the check run out at offset 100, while key
    // 0's Level 1 block still expects more bytes.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + 100);
    // 100 bytes of 0x41 never start an image, so the expected reason names record type 65 at
    // offset 1.
    const std::vector<uint8_t> letters(100, 0x41);
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        Unsound policy;
        std::vector<Answer> answers;
        // The dialog kind the prompter must have recorded. Under kSend no dialog is recorded, so
        // this field goes unchecked there.
        ScriptedPrompter::Record::Kind shown;
        bool sent;
        // Text that follows the file's quoted name. Matching uses prefixes, so the OK and forced
        // cases give only the start of it.
        const char* where;
    };
    const std::vector<Case> cases = {
        {"cut, asked, Cancel",
         cut,
         Unsound::kAsk,
         {Answer::kCancel},
         ScriptedPrompter::Record::kQuestionCancelDefault,
         false,
         "offset 100, key 0: the image ends inside the Level 1 block (length 100 at offset 34)"},
        {"cut, asked, OK",
         cut,
         Unsound::kAsk,
         {Answer::kOk},
         ScriptedPrompter::Record::kQuestionCancelDefault,
         true,
         "offset 100, key 0:"},
        {"no image, refused",
         letters,
         Unsound::kRefuse,
         {},
         ScriptedPrompter::Record::kNotice,
         false,
         "offset 1, global parameters: record type 65 where the global parameters "
         "record has type 1"},
        {"no image, forced",
         letters,
         Unsound::kSend,
         {},
         ScriptedPrompter::Record::kNotice,
         true,
         "offset 1, global parameters:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b;
        b.WriteIniPort(3);
        // The second argument is a hint added to the check's message. Later checks expect it only
        // in the refusal's notice, never in the question.
        b.commands.SetUnsoundImage(c.policy, "(--force sends it)");
        b.fileToChoose = b.WriteHex("cut.hex", c.image);
        ASSERT_TRUE(b.Open());  // Open reads it as the system does
        b.commands.Identify();
        // Whatever Open and Identify showed is dropped, so the record count below covers only the
        // download.
        b.prompter.Clear();
        // Answers are queued before Download runs. The refused and forced cases queue none.
        for (Answer a : c.answers) {
            b.prompter.Push(a);
        }
        const DownloadOutcome outcome = b.commands.Download();

        // A result exists only when a transfer was attempted, whatever the transfer then reported.
        EXPECT_EQ(outcome.result.has_value(), c.sent);
        // A cut image leaves the device reading the echo-off command as macro bytes.
        const std::vector<uint8_t>& got = b.device.LastImage();
        // Only the first image.size() bytes the device got are compared, since it may take more
        // after a cut image. For unsent cases, min gives 0 only when nothing arrived, so any
        // received byte fails the comparison.
        EXPECT_EQ(
            std::vector<uint8_t>(got.begin(), got.begin() + std::min(got.size(), c.image.size())),
            c.sent ? c.image : std::vector<uint8_t>{});
        // rfind(what, 0) == 0 is a starts-with test. The dialog, the warning and the failure
        // reason must each begin with the quoted path and the check's reason.
        const std::string what =
            "\"" + b.Path("cut.hex") + "\" does not hold a whole user definition: " + c.where;
        // Forcing shows no dialog at all; the message survives only as a warning.
        if (c.policy == Unsound::kSend) {
            EXPECT_TRUE(b.prompter.Records().empty());
        } else {
            ASSERT_EQ(b.prompter.Records().size(), 1u);
            EXPECT_EQ(b.prompter.Records()[0].kind, c.shown);
            EXPECT_EQ(b.prompter.Records()[0].text.rfind(what, 0), 0u)
                << b.prompter.Records()[0].text;
            EXPECT_EQ(c.policy == Unsound::kRefuse,
                      Contains(b.prompter.Records()[0].text, "(--force sends it)"));
        }
        // A sent image leaves exactly one warning. The log must begin with the system's transfer
        // text, so the check's message never reaches the log in that case.
        if (c.sent) {
            ASSERT_EQ(b.commands.Warnings().size(), 1u);
            EXPECT_EQ(b.commands.Warnings()[0].rfind(what, 0), 0u);
            // The transfer's log is the system's own: nothing of ours inside it.
            EXPECT_EQ(b.view.log.rfind("\r\nDownloading USER HEX file:\r\n...USER BURN", 0), 0u)
                << b.view.log;
        } else {
            // A stopped download logs the cancellation with the same message, sets it as the
            // failure reason, and never begins the transfer text.
            EXPECT_TRUE(Contains(b.view.log, "\r\nDownload cancelled: " + what)) << b.view.log;
            EXPECT_EQ(b.commands.FailureReason().rfind(what, 0), 0u);
            EXPECT_FALSE(Contains(b.view.log, "Downloading"));
        }
    }
}

TEST(DownloadImageChecks, WholeImagesOfTwentyOrTwentyFourKeysGoWithoutAQuestion) {
    // Four lengths of images that UserImageBytes builds whole. Each must be sent byte for byte
    // with no dialog and result 0.
    for (int length : {188, 220, 221, 5020}) {
        SCOPED_TRACE(length);
        LoaderBench b;
        b.WriteIniPort(3);
        const std::vector<uint8_t> image = LoaderBench::UserImageBytes(0, length);
        // Confirms that the builder honoured the requested length before the send is judged.
        ASSERT_EQ(image.size(), static_cast<size_t>(length));
        b.fileToChoose = b.WriteHex("defs.hex", image);
        ASSERT_TRUE(b.Open());
        b.commands.Identify();
        EXPECT_EQ(b.commands.Download().ResultNumber(), 0);
        EXPECT_TRUE(b.prompter.Records().empty());
        EXPECT_EQ(b.device.LastImage(), image);
    }
}

// The estimate goes to the view: a failure continues the transfer's first line as the system
// writes it.
TEST(DownloadImageChecks, TheLogOfAFailedTransferIsTheSystemsTextWithTheEstimateOutside) {
    sim::FaultPlan faults;
    // A no-reply fault makes the device stop answering mid-transfer, which ends with result 1.
    faults.Add({sim::FaultKind::kNoReply, true, 0, 40});
    LoaderBench b(LoaderBench::RsDevice(), faults);
    b.WriteIniPort(3);
    b.fileToChoose = b.WriteHex("defs.hex", LoaderBench::UserImageBytes(0));
    ASSERT_TRUE(b.Open());
    b.commands.Identify();
    const DownloadOutcome outcome = b.commands.Download();
    EXPECT_EQ(outcome.ResultNumber(), 1);
    // The log must equal the system's text exactly: the failure text continues the first line, and
    // no estimate appears in it.
    EXPECT_EQ(b.view.log,
              "\r\nDownloading USER HEX file:NV WRITE FAILURE\r\n...USER BURN FAIL! Error # : 1");
    // The estimate reaches the view separately and matches the outcome's expected duration.
    EXPECT_EQ(b.view.estimateMs, outcome.expectedMs);
    EXPECT_GT(b.view.estimateMs.value_or(0), 0);
}

// A definition from the editor has 24 keys; the .ckd conversion takes 20 of them.
TEST(DownloadImageChecks, KeysThatTheCkdConversionLeavesOutAreNamedAndAskedAbout) {
    // KEY0 and KEY23 carry Level 1 codes and KEY21 Level 2 codes, while KEY20 has an empty code
    // list. Only KEY21 and KEY23 are named later, so an empty list does not count as a macro.
    const std::string definition =
        "[GLOBAL_PARAMETERS]\r\n[KEY0]\r\nLevel_1_Codes=41\r\n[KEY20]\r\nLevel_1_Codes=\r\n"
        "KeyType=1\r\n[KEY21]\r\nLevel_2_Codes=4243\r\n[KEY23]\r\nLevel_1_Codes=44\r\n";
    // Four runs: without and with an exported defs.hex beside the .ckd, each answered Cancel and
    // then OK. The logged note words the hex file differently in the two cases.
    for (bool exported : {false, true}) {
        for (Answer answer : {Answer::kCancel, Answer::kOk}) {
            SCOPED_TRACE(std::to_string(exported) + "/" + std::to_string(int(answer)));
            LoaderBench b;
            b.WriteIniPort(3);
            b.WriteFile("defs.ckd", definition);
            if (exported) {
                b.WriteHex("defs.hex", LoaderBench::UserImageBytes(0));
            }
            b.fileToChoose = b.Path("defs.ckd");
            ASSERT_TRUE(b.Open());
            const std::string hex = "\"" + b.Path("defs.hex") + "\"";
            const std::string logged =
                "\r\nKeys left out: the .ckd conversion takes keys 0 to 19, so the macros of "
                "KEY21 and KEY23 are not sent. " +
                (exported ? hex + ", which the editor exported beside it, holds all 24 keys."
                          : "The editor's Save exports all 24 keys to " + hex + ".");

            b.commands.Identify();
            // The log is emptied after Identify, so the note must be at the very start of what
            // Download writes.
            b.view.log.clear();
            b.prompter.Clear();
            b.prompter.Push(answer);
            const DownloadOutcome outcome = b.commands.Download();
            // Said before anything is sent (a transfer then clears the window's log).
            EXPECT_EQ(b.view.log.rfind(logged, 0) == 0, answer == Answer::kCancel) << b.view.log;
            ASSERT_EQ(b.prompter.Records().size(), 1u);
            const std::string& asked = b.prompter.Records()[0].text;
            EXPECT_EQ(asked.rfind("\"" + b.Path("defs.ckd") +
                                      "\" holds macros for keys that the .ckd conversion leaves "
                                      "out (it takes keys 0 to 19): KEY21 and KEY23.",
                                  0),
                      0u)
                << asked;
            // The question mentions defs.hex whether or not the file exists.
            EXPECT_TRUE(Contains(asked, hex + ", which the editor exports beside the definition"));
            if (answer == Answer::kOk) {
                EXPECT_EQ(outcome.ResultNumber(), 0);
                // 28 + 20 × 8 + 2 = 190 bytes, which leaves room for only twenty 8-byte key
                // records.
                EXPECT_EQ(b.device.LastImage().size(), 28u + 20 * 8 + 2);
                ASSERT_EQ(b.commands.Warnings().size(), 1u);
                // The warning kept after OK is the question's first line, cut at the first CRLF.
                EXPECT_EQ(b.commands.Warnings()[0], asked.substr(0, asked.find("\r\n")));
            } else {
                // On Cancel nothing is sent, and the log names the keys that would be left out.
                EXPECT_FALSE(outcome.result);
                EXPECT_TRUE(b.device.LastImage().empty());
                EXPECT_TRUE(Contains(b.view.log,
                                     "\r\nDownload cancelled: the macros of KEY21 and KEY23 "
                                     "would be left out."));
            }
        }
    }
}

}  // namespace
}  // namespace loader
