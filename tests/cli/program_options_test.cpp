// SPDX-License-Identifier: GPL-3.0-or-later
// What every program says about itself, and how kavlo-cli meets a command it does not know.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/base/child_process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;
using testsupport::ReadText;

// status is what Child::Wait returned; out and err are the captured files, read once the child is
// gone.
struct Outcome {
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Without a display: the window programs must answer before they would need one.
Outcome RunWithoutDisplay(const std::vector<std::string>& argv) {
    testsupport::TempFolder temp;
    const fs::path folder = temp.Path();
    Outcome run;
    {
        // DISPLAY and WAYLAND_DISPLAY are set empty and Qt is told to use xcb, so a window program
        // that tried to open a display would fail instead of answering.
        Child child(argv, folder / "out", folder / "err",
                    {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb"});
        run.status = child.Wait(std::chrono::seconds(30));
    }
    run.out = ReadText(folder / "out");
    run.err = ReadText(folder / "err");
    return run;
}

// --version must start with the name and BRONTEL_VERSION, and --help must start with the usage
// line. Each window program is checked only when its macro is defined.
TEST(ProgramOptions, VersionAndHelpWithoutADisplay) {
    struct Case {
        std::string program;
        std::string name;
        std::string option;
        std::string out;  // what stdout starts with
    };
    std::vector<Case> cases = {
        {KAVLO_CLI, "kavlo-cli", "--version", "kavlo-cli " BRONTEL_VERSION "\n"},
        {BRONTEL_SIM, "brontel-sim", "--version", "brontel-sim " BRONTEL_VERSION "\n"},
    };
#ifdef KAVLO
    cases.push_back({KAVLO, "kavlo", "--version", "kavlo " BRONTEL_VERSION "\n"});
    cases.push_back({KAVLO, "kavlo", "--help", "Usage: kavlo [FILE]\n"});
#endif
#ifdef PADWRIGHT317
    cases.push_back(
        {PADWRIGHT317, "padwright317", "--version", "padwright317 " BRONTEL_VERSION "\n"});
    cases.push_back({PADWRIGHT317, "padwright317", "-h", "Usage: padwright317 [DEFINITION.ckd]\n"});
#endif
#ifdef PYX
    // pyx, tapcheck and chanfix are added together under PYX, each with a --version and a --help
    // case.
    for (const auto& [program, name, usage] : {std::tuple{PYX, "pyx", "Usage: pyx [N]"},
                                               std::tuple{TAPCHECK, "tapcheck", "Usage: tapcheck"},
                                               std::tuple{CHANFIX, "chanfix", "Usage: chanfix"}}) {
        cases.push_back({program, name, "--version", std::string(name) + " " BRONTEL_VERSION "\n"});
        cases.push_back({program, name, "--help", usage});
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.option);
        const Outcome run = RunWithoutDisplay({c.program, c.option});
        EXPECT_EQ(run.status, 0) << run.err;
        // rfind(prefix, 0) is 0 only when out begins with the prefix.
        EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    }
}

// An unknown command exits 2, with the list of commands on stderr before the reason. In the second
// case --json is given, and stdout then carries a usage error and nothing else.
TEST(ProgramOptions, UnknownCommandIsNamedWithTheList) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"frobnicate"},
          std::vector<std::string>{"--ini", "x.ini", "--json", "frobnicate", "keys.hex"}}) {
        std::vector<std::string> argv = {KAVLO_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        const Outcome run = RunWithoutDisplay(argv);
        EXPECT_EQ(run.status, 2);
        // The reason is the last line, after the list of commands.
        EXPECT_TRUE(run.err.ends_with("kavlo-cli: unknown command \"frobnicate\"\n")) << run.err;
        EXPECT_NE(run.err.find("identify, erase-rom, erase-user, download, search"),
                  std::string::npos)
            << run.err;
        // Only the second argument list has more than one item, and it is the one with --json.
        const bool json = args.size() > 1;
        EXPECT_EQ(run.out, json ? "{\"ok\":false,\"error\":\"unknown command \\\"frobnicate\\\"\","
                                  "\"errorKind\":\"usage\",\"warnings\":[]}\n"
                                : "");
    }
}

// With --json a command line that cannot be read still answers in JSON, and says why on the
// terminal too.
TEST(ProgramOptions, UsageErrorsAnswerInJson) {
    // The four cases are read with no file, a word as the --baud value, --count on a download
    // without --repeat, and --hid together with --port. Each must still print JSON with errorKind
    // "usage", and stderr must end with the same message.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--json", "read"},
          std::vector<std::string>{"--json", "--baud", "fast", "identify"},
          std::vector<std::string>{"--json", "download", "x.hex", "--count", "3"},
          std::vector<std::string>{"--json", "--hid", "--port", "COM3", "identify"}}) {
        std::vector<std::string> argv = {KAVLO_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        const Outcome run = RunWithoutDisplay(argv);
        // The last argument differs in each case, so it names the failing one.
        SCOPED_TRACE(args.back());
        EXPECT_EQ(run.status, 2);
        ASSERT_FALSE(run.out.empty()) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(json["ok"], false);
        EXPECT_EQ(json["errorKind"], "usage");
        const std::string error = json["error"].get<std::string>();
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(run.err.ends_with("kavlo-cli: " + error + "\n")) << run.err;
    }
}

}  // namespace

namespace {

// The long options a help text names: "--" and a lower-case letter, then letters and dashes.
std::vector<std::string> LongOptions(const std::string& text) {
    // Scans each "--". Where the next character is not a lower-case letter it moves on by one, so
    // "---x" is found again from its second dash and gives "--x". From "--serial-from N" it takes
    // "--serial-from", stopping at the space.
    auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    std::vector<std::string> options;
    for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        if (at + 2 >= text.size() || !isLower(text[at + 2])) {
            ++at;
            continue;
        }
        size_t end = at + 3;
        while (end < text.size() && (isLower(text[end]) || text[end] == '-')) {
            ++end;
        }
        options.push_back(text.substr(at, end - at));
        // The search goes on after the option, so a dash inside it is not taken as a new start.
        at = end;
    }
    return options;
}

}  // namespace

// --help names every option of every command and every exit status, and so does the manual
// page made from it.
TEST(ProgramOptions, HelpAndManualPageListEveryOptionAndExitStatus) {
    // The top-level help is read once. Each command's own long options must be named both there
    // and in the manual page.
    const Outcome top = RunWithoutDisplay({KAVLO_CLI, "--help"});
    ASSERT_EQ(top.status, 0) << top.err;
    std::string manual = ReadText(KAVLO_CLI_MAN);
    // The page writes a dash as \-.
    for (size_t at; (at = manual.find("\\-")) != std::string::npos;) {
        manual.erase(at, 1);
    }
    for (const char* command : {"compile", "read", "pack-upg", "identify", "erase-rom",
                                "erase-user", "download", "search", "ports", "doctor"}) {
        const Outcome help = RunWithoutDisplay({KAVLO_CLI, command, "--help"});
        ASSERT_EQ(help.status, 0) << command;
        EXPECT_NE(top.out.find(command), std::string::npos) << command;
        for (const std::string& option : LongOptions(help.out)) {
            EXPECT_NE(top.out.find(option), std::string::npos) << command << " " << option;
            EXPECT_NE(manual.find(option), std::string::npos) << command << " " << option;
        }
    }
    for (const std::string& option : LongOptions(top.out)) {
        EXPECT_NE(manual.find(option), std::string::npos) << option;
    }
    // 130, 143 and the named error kinds must appear in both the help and the manual page.
    for (const char* status : {"130", "143", "errorKind", "port-busy", "refused-by-check"}) {
        EXPECT_NE(top.out.find(status), std::string::npos) << status;
        EXPECT_NE(manual.find(status), std::string::npos) << status;
    }
}
