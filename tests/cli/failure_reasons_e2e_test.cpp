// SPDX-License-Identifier: GPL-3.0-or-later
// kavlo-cli against a keypad that goes wrong in every way the simulated device knows: each
// run that fails ends with its reason, on stderr's last line and in the JSON.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/base/child_process.h"
#include "tests/support/base/user_images.h"
#include "tests/support/sim/sim_program.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;
using testsupport::ReadText;

std::string LastLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    const size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

enum class Trouble { kNone, kLocked, kUnplugged };

struct FailureCase {
    const char* name;
    std::vector<std::string> simArgs;
    Trouble trouble;
    std::string command;
    const char* reason;  // the reason holds this
    int exitCode;
    const char* errorKind;
    std::vector<std::string> options = {};  // before the command
};

// Each case is a test of its own, so that ctest runs them side by side: most of their time is
// the loader waiting for a keypad that does not answer.
const FailureCase kCases[] = {
    {"identify, no reply",
     {"--no-reply", "05"},
     Trouble::kNone,
     "identify",
     "no Brontel answered on COM3",
     5,
     "no-keypad"},
    {"identify, wrong reply",
     {"--wrong-reply", "05"},
     Trouble::kNone,
     "identify",
     "answered the connection query with",
     5,
     "identification"},
    {"identify, hang-up", {"--hang-up", "05"}, Trouble::kNone, "identify", "COM3", 5, "no-keypad"},
    {"identify, held by another program",
     {},
     Trouble::kLocked,
     "identify",
     "in use by another program",
     4,
     "port-busy"},
    {"identify, unplugged",
     {},
     Trouble::kUnplugged,
     "identify",
     "No such file or directory",
     4,
     "port-missing"},
    {"download, no echo",
     {"--no-reply", "echo@3"},
     Trouble::kNone,
     "download",
     "USER BURN FAIL! Error # : 1: the device stopped echoing",
     7,
     "transfer"},
    {"download, wrong echo",
     {"--wrong-reply", "echo@3"},
     Trouble::kNone,
     "download",
     "USER BURN FAIL! Error # : 20: ",
     7,
     "transfer"},
    {"erase, no reply",
     {"--no-reply", "16"},
     Trouble::kNone,
     "erase-user",
     "ERASE FAILED: the device did not answer the erase (error 2)",
     7,
     "transfer"},
    {"erase, wrong reply",
     {"--wrong-reply", "16"},
     Trouble::kNone,
     "erase-user",
     "ERASE FAILED: the device refused the erase",
     7,
     "transfer"},
    // --port auto finds the keypad's port held: said as such, not as no keypad.
    {"identify auto, held by another program",
     {},
     Trouble::kLocked,
     "identify",
     "in use by another program",
     4,
     "port-busy",
     {"--port", "auto"}},
    // The keypad answers who it is, but not what it runs: no identification.
    {"identify, hang-up before the version",
     {"--hang-up", "06"},
     Trouble::kNone,
     "identify",
     "gave no version text: the identification is incomplete",
     5,
     "identification"},
    {"identify, version cut short",
     {"--short-reply", "06=4"},
     Trouble::kNone,
     "identify",
     "gave no version text: the identification is incomplete",
     5,
     "identification"},
    // The line drops in the middle: the system's lines stay, the reason says what happened.
    {"download, hang-up",
     {"--hang-up", "echo@100"},
     Trouble::kNone,
     "download",
     "USER BURN FAIL! Error # : 1: the line dropped during the transfer",
     7,
     "transfer"},
};

// Names the case in ctest's list and in a failure, rather than its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FailureReasonsE2eTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureReasonsE2eTest, TheFailedRunSaysWhy) {
    const FailureCase& c = GetParam();
    testsupport::TempFolder temp;
    const fs::path folder = temp.Path();
    std::vector<std::string> simArgs = {"--letter", "R"};
    simArgs.insert(simArgs.end(), c.simArgs.begin(), c.simArgs.end());
    testsupport::SimOptions options = testsupport::SimOptions().Args(simArgs);
    if (c.trouble == Trouble::kUnplugged) {
        options.WithControl();
    }
    testsupport::SimProgram device(folder, options);
    ASSERT_TRUE(device.Ready()) << device.Errors();
    device.WriteIni(folder / "Kavlo.ini");
    if (c.trouble == Trouble::kUnplugged) {
        ASSERT_TRUE(device.Say("unplug"));
        for (int i = 0; i < 100 && fs::exists(device.Tty()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    int held = -1;
    if (c.trouble == Trouble::kLocked) {
        held = open(device.Tty().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    }
    std::ofstream(folder / "defs.hex", std::ios::binary)
        << testsupport::HexFileText(testsupport::WholeUserImage(220));
    std::vector<std::string> args = {KAVLO_CLI, "--ini", (folder / "Kavlo.ini").string(), "--yes"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.command);
    if (c.command == "download") {
        args.push_back((folder / "defs.hex").string());
    }
    Child plain(args, folder / "plain.out", folder / "plain.err");
    EXPECT_EQ(plain.Wait(std::chrono::seconds(60)), c.exitCode);
    const std::string last = LastLine(ReadText(folder / "plain.err"));
    EXPECT_TRUE(last.starts_with("kavlo-cli: ")) << ReadText(folder / "plain.err");
    EXPECT_NE(last.find(c.reason), std::string::npos) << last;

    args.insert(args.begin() + 1, "--json");
    // A keypad that hung up is gone: the second run finds no port.
    const bool gone = !c.simArgs.empty() && c.simArgs.front() == "--hang-up";
    Child json(args, folder / "json.out", folder / "json.err");
    EXPECT_EQ(json.Wait(std::chrono::seconds(60)), gone ? 4 : c.exitCode);
    const auto out = nlohmann::json::parse(ReadText(folder / "json.out"));
    ASSERT_TRUE(out.contains("error")) << out.dump();
    EXPECT_EQ(out["ok"], false);
    if (!gone) {
        EXPECT_NE(out["error"].get<std::string>().find(c.reason), std::string::npos) << out.dump();
    }
    EXPECT_EQ(out["errorKind"], gone ? "port-missing" : c.errorKind) << out.dump();
    // The reason reaches the terminal with --json too.
    EXPECT_EQ(LastLine(ReadText(folder / "json.err")),
              "kavlo-cli: " + out["error"].get<std::string>());
    if (held >= 0) {
        close(held);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFault, FailureReasonsE2eTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.name)) {
                                 if (std::isalnum(static_cast<unsigned char>(ch))) {
                                     name += ch;
                                 }
                             }
                             return name;
                         });

}  // namespace
