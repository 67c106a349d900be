// SPDX-License-Identifier: GPL-3.0-or-later
// kavlo-cli as a production line uses it, against brontel-sim: serial numbers per keypad, dry
// runs, the keypads attached, the text form, waiting for a keypad, the history's filters.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/json_of_run.h"
#include "tests/support/base/child_process.h"
#include "tests/support/base/scoped_home.h"
#include "tests/support/base/user_images.h"
#include "tests/support/sim/sim_program.h"

namespace {

namespace fs = std::filesystem;
using clitest::Json;
using clitest::JsonLines;
using testsupport::ProgramRun;
using testsupport::ReadText;
using testsupport::RunProgram;

// Waits until check() holds; false after timeout.
template <typename Check>
bool AwaitTrue(Check check, std::chrono::seconds timeout = std::chrono::seconds(30)) {
    // Polls every 50 ms against a steady clock, so a change of wall-clock time cannot stretch or
    // cut the wait. check returns at once on its first true. The last try can come up to 50 ms
    // before the deadline, and a zero timeout never calls check.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (check()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The user area the simulated keypad keeps in its state file, as upper-case hex.
std::string SimUserArea(const fs::path& state) {
    const std::string text = ReadText(state);
    const size_t section = text.find("[User]");
    // npos is carried through, so one check below covers both a missing [User] section and a
    // missing Data= after it.
    const size_t data = section == std::string::npos ? section : text.find("Data=", section);
    if (data == std::string::npos) {
        return {};
    }
    const size_t end = text.find_first_of("\r\n", data);
    // The 5 skips "Data=". With no line end after it the value runs to the end of the text, since
    // npos as the length means the rest. For example, "[User]\r\nData=AB12\r\n" gives "AB12".
    return text.substr(data + 5, end == std::string::npos ? end : end - data - 5);
}

// The CDC serial number's two BCD bytes of a user area (offsets 26 and 27): "1003".
std::string SerialBytesOf(const std::string& userHex) {
    // Byte offsets 26 and 27 are hex characters 52 to 55. A shorter area, including an empty one,
    // gives an empty string, which matches no serial.
    return userHex.size() >= 56 ? userHex.substr(52, 4) : std::string();
}

class ProductionLineE2eTest : public ::testing::Test {
protected:
    // Writes a 220-byte user image as HEX text, passing mode through to WholeUserImage. Binary
    // mode keeps the line ends just as HexFileText made them.
    std::string WriteHex(const std::string& name, uint8_t mode = 0) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary)
            << testsupport::HexFileText(testsupport::WholeUserImage(220, mode));
        return path.string();
    }

    // Members are set up in declaration order, so temp_ exists before folder_ reads its path.
    // home_ then uses test-home inside it, which is where the tests below look for history.jsonl.
    testsupport::TempFolder temp_;
    fs::path folder_ = temp_.Path();
    testsupport::ScopedHome home_{folder_ / "test-home"};
};

// One kavlo-cli run in --repeat mode downloads to the simulated keypad each time it is plugged in.
// Serials count up from 1000, and each keypad's user area must hold its own number. A second run
// with the same --log goes on from the number stored beside the log.
TEST_F(ProductionLineE2eTest, EachKeypadGetsTheNextSerialAndARunStartedAgainGoesOn) {
    testsupport::SimProgram sim(folder_, testsupport::SimOptions().WithControl());
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const fs::path ini = folder_ / "Kavlo.ini", log = folder_ / "units.jsonl";
    sim.WriteIni(ini);
    const std::string hex = WriteHex("line.hex");
    // Every call starts kavlo-cli in the background with the same ini, log and --serial-from 1000.
    // So the second run is given 1000 again and must still go on from the stored next number.
    auto run = [&](int count) {
        return std::make_unique<testsupport::Child>(
            std::vector<std::string>{KAVLO_CLI, "--ini", ini.string(), "download", hex, "--repeat",
                                     "--count", std::to_string(count), "--log", log.string(),
                                     "--serial-from", "1000"},
            folder_ / "cli.out", folder_ / "cli.err");
    };

    // Ten by hand (BRONTEL_SERIAL_PLUGS=10, about a minute); fewer in the everyday run.
    const char* plugsText = std::getenv("BRONTEL_SERIAL_PLUGS");
    const int plugs = plugsText != nullptr ? std::atoi(plugsText) : 4;
    auto cli = run(plugs);
    for (int i = 0; i < plugs; ++i) {
        const std::string serial = std::to_string(1000 + i);
        // One log line is written per finished keypad, so more than i lines means keypad i is
        // done. The run's stderr is shown if the line never comes.
        ASSERT_TRUE(AwaitTrue([&] { return fs::exists(log) && JsonLines(log).size() > size_t(i); }))
            << ReadText(folder_ / "cli.err");
        // This keypad keeps its own number (the state file is written a moment after).
        ASSERT_TRUE(AwaitTrue([&] {
            // Keypad i must hold serial 1000+i in BCD, whose hex text reads as the decimal digits:
            // keypad 3 holds "1003".
            return SerialBytesOf(SimUserArea(sim.StatePath())) == serial;
        })) << i
            << ": " << SimUserArea(sim.StatePath());
        // There is no unplug after the last keypad, because the run ends once its count is
        // reached.
        if (i + 1 < plugs) {
            ASSERT_TRUE(sim.Say("unplug"));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ASSERT_TRUE(sim.Say("plug"));
        }
    }
    // The run must end by itself with exit 0, within 60 s of reaching its count, before the log is
    // read whole.
    ASSERT_EQ(cli->Wait(std::chrono::seconds(60)), 0) << ReadText(folder_ / "cli.err");
    const std::vector<nlohmann::json> units = JsonLines(log);
    ASSERT_EQ(units.size(), static_cast<size_t>(plugs));
    for (int i = 0; i < plugs; ++i) {
        EXPECT_EQ(units[i]["serial"], 1000 + i);
        EXPECT_EQ(units[i]["verdict"], "PASS");
    }
    const std::string next = std::to_string(1000 + plugs);
    // The next number is kept in "<log>.next-serial"; with 4 keypads it reads "next 1004".
    EXPECT_EQ(ReadText(fs::path(log.string() + ".next-serial")), "next " + next + "\n");

    // Replugging gives the second run a keypad to find.
    ASSERT_TRUE(sim.Say("unplug"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(sim.Say("plug"));
    // --serial-from is 1000 as before, yet the serial must be 1000+plugs (1004 for 4 keypads), and
    // stderr must say the run goes on.
    cli = run(1);
    ASSERT_EQ(cli->Wait(std::chrono::seconds(60)), 0) << ReadText(folder_ / "cli.err");
    EXPECT_EQ(JsonLines(log).back()["serial"], 1000 + plugs);
    EXPECT_NE(ReadText(folder_ / "cli.err").find("Serial numbers from " + next + " (going on"),
              std::string::npos)
        << ReadText(folder_ / "cli.err");
    // The history keeps each keypad's number too.
    const std::string history =
        ReadText(folder_ / "test-home/Documents/Quorvel/Padwright317/history.jsonl");
    EXPECT_NE(history.find("\"serial\":" + next), std::string::npos);
}

// Each bad use of --serial-from must be refused with its exit code and message, with the port set
// to a path that does not exist. 9995 with 6 keypads would need serials up to 10000, one past
// 9999, and that case exits 1 rather than the usage status 2.
TEST_F(ProductionLineE2eTest, SerialNumbersAreRefusedWhereTheyCannotBeKeptOrWouldRunOut) {
    const std::string hex = WriteHex("line.hex");
    const std::string log = (folder_ / "u.jsonl").string();
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"download", hex, "--repeat", "--serial-from", "5"}, 2, "--serial-from needs --log"},
        {{"download", hex, "--serial-from", "5"}, 2, "go with --repeat"},
        {{"download", hex, "--repeat", "--log", log, "--serial-from", "10000"}, 2, "0 to 9999"},
        {{"download", hex, "--repeat", "--log", log, "--serial-from", "9995", "--count", "6"},
         1,
         "6 keypads from serial number 9995 would pass 9999"},
        {{"download", hex, "--repeat", "--dry-run"}, 2, "for a single download"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {KAVLO_CLI, "--port", (folder_ / "none").string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProgramRun run = RunProgram(argv, folder_);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.says << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

// A dry run reports what it would send and an expected time, yet result is null and no history
// file is made. A second dry run, with an image made in mode 0x70, is refused by the keypad with
// exit 6, and the user area stays empty.
TEST_F(ProductionLineE2eTest, ADryRunSaysWhatWouldGoAndSendsNothingOfTheFile) {
    testsupport::SimProgram sim(folder_);
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const std::string hex = WriteHex("defs.hex");
    ProgramRun run = RunProgram(
        {KAVLO_CLI, "--port", sim.Tty(), "--json", "download", hex, "--dry-run"}, folder_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json json = Json(run);
    EXPECT_TRUE(json["ok"]);
    EXPECT_TRUE(json["dryRun"]);
    EXPECT_TRUE(json["wouldStart"]);
    EXPECT_GT(json["expectedMs"].get<int>(), 0);
    EXPECT_EQ(json["result"], nullptr);  // nothing sent
    EXPECT_NE(json["log"].get<std::string>().find("Dry run: the download would start now and "
                                                  "send the user definition, 220 bytes to " +
                                                  sim.Tty()),
              std::string::npos)
        << json["log"];
    // A dry run writes no history entry.
    EXPECT_FALSE(fs::exists(folder_ / "test-home/Documents/Quorvel/Padwright317/history.jsonl"));

    // A keypad that refuses the file: the dry run fails as the download would.
    run = RunProgram(
        {KAVLO_CLI, "--port", sim.Tty(), "download", WriteHex("cdc.hex", 0x70), "--dry-run"},
        folder_);
    EXPECT_EQ(run.exitCode, 6) << run.err;  // refused: nothing would be sent
    // Neither the state file nor the stopped simulator shows a user area, so nothing was written.
    EXPECT_TRUE(SimUserArea(sim.StatePath()).empty());
    EXPECT_EQ(sim.StopAndReadUserArea(), "");
}

// Two simulators are mapped to COM3 and COM4 through the ini's [Port Paths]. ports --identify must
// list both, in that order. The second is started with its own letter and version text, so its
// entries can be told apart.
TEST_F(ProductionLineE2eTest, PortsIdentifyListsEveryKeypadThatAnswers) {
    fs::create_directories(folder_ / "a");
    fs::create_directories(folder_ / "b");
    testsupport::SimProgram first(folder_ / "a");
    testsupport::SimProgram second(
        folder_ / "b",
        testsupport::SimOptions().Args({"--letter", "V", "--version-text", "SECOND KEYPAD"}));
    ASSERT_TRUE(first.Ready() && second.Ready()) << first.Errors() << second.Errors();
    const fs::path ini = folder_ / "Kavlo.ini";
    std::ofstream(ini) << "[Com Port Configuration]\r\nComPort=3\r\nBaudRate=9600\r\n"
                       << "[Port Paths]\r\nCOM3=" << first.Tty() << "\r\nCOM4=" << second.Tty()
                       << "\r\n";
    ProgramRun run =
        RunProgram({KAVLO_CLI, "--ini", ini.string(), "--json", "ports", "--identify"}, folder_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json keypads = Json(run)["keypads"];
    ASSERT_EQ(keypads.size(), 2u) << run.out;
    EXPECT_EQ(keypads[0]["path"], first.Tty());
    EXPECT_EQ(keypads[0]["comPorts"], nlohmann::json::array({3}));
    EXPECT_EQ(keypads[0]["connection"], "RS232");
    EXPECT_EQ(keypads[0]["firmware"], "v6.2");
    EXPECT_EQ(keypads[0]["userMemory"], "Blank");
    EXPECT_EQ(keypads[0]["identity"]["versionText"], "BRONTEL SIM V6.2");
    EXPECT_EQ(keypads[1]["path"], second.Tty());
    EXPECT_EQ(keypads[1]["connection"], "USB CDC Virtual COM");
    EXPECT_EQ(keypads[1]["identity"]["versionText"], "SECOND KEYPAD");

    // Without --json the text form puts path, COM name and version text on one line. Connection,
    // firmware and user memory follow on an indented second line.
    run = RunProgram({KAVLO_CLI, "--ini", ini.string(), "ports", "--identify"}, folder_);
    EXPECT_NE(run.out.find(first.Tty() + "  COM3  BRONTEL SIM V6.2\n      RS232, firmware v6.2, "
                                         "user memory Blank\n"),
              std::string::npos)
        << run.out;
}

// The .txt definition is first compiled to expected.hex for comparison. Then download is given the
// .txt itself with the keypad unplugged and --wait=30; it must say it is waiting, and it finishes
// once the keypad is plugged in.
TEST_F(ProductionLineE2eTest, TheTextFormIsCompiledInMemoryAndAKeypadWaitedFor) {
    testsupport::SimProgram sim(folder_, testsupport::SimOptions().WithControl());
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    std::ofstream(folder_ / "keys.txt") << "brontel-keypad-text 1\ncdc-serial-number 42\n"
                                        << "key 1 level 1 = Hello{Enter}\n";
    ProgramRun compiled = RunProgram({KAVLO_CLI, "compile", (folder_ / "keys.txt").string(), "-o",
                                      (folder_ / "expected.hex").string()},
                                     folder_);
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;

    ASSERT_TRUE(sim.Say("unplug"));
    // Waiting for the device path to vanish makes sure the download starts with no keypad present.
    ASSERT_TRUE(AwaitTrue([&] { return !fs::exists(sim.Tty()); }));
    testsupport::Child cli({KAVLO_CLI, "--port", sim.Tty(), "--yes", "download",
                            (folder_ / "keys.txt").string(), "--wait=30"},
                           folder_ / "cli.out", folder_ / "cli.err");
    ASSERT_TRUE(AwaitTrue([&] {
        return ReadText(folder_ / "cli.err").find("Waiting for a keypad") != std::string::npos;
    }));
    // The keypad comes back only 700 ms after the waiting message, so the run has to keep waiting
    // for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_TRUE(sim.Say("plug"));
    ASSERT_EQ(cli.Wait(std::chrono::seconds(60)), 0) << ReadText(folder_ / "cli.err");
    EXPECT_NE(ReadText(folder_ / "cli.err").find("in memory: "), std::string::npos);
    // Nothing written beside the definition.
    for (const auto& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(!name.starts_with("keys") || name == "keys.txt") << name;
    }
    std::string expected;
    // Each line of expected.hex is six characters, such as "0A" with CR LF. Offsets 1 and 2 are
    // the two digits between the quotes, so the joined result is the user area as hex text.
    for (size_t i = 0; i + 5 < ReadText(folder_ / "expected.hex").size(); i += 6) {
        expected += ReadText(folder_ / "expected.hex").substr(i + 1, 2);
    }
    EXPECT_EQ(sim.StopAndReadUserArea(), expected);

    // No keypad comes: the wait ends with a reason.
    const std::string none = (folder_ / "none").string();
    // With a path that never appears and --wait=1, the run gives up after one second with exit 5.
    const ProgramRun waited = RunProgram(
        {KAVLO_CLI, "--port", none, "download", (folder_ / "keys.txt").string(), "--wait=1"},
        folder_);
    EXPECT_EQ(waited.exitCode, 5);  // no keypad
    EXPECT_NE(waited.err.find("no keypad answered on " + none + " within 1 s"), std::string::npos)
        << waited.err;
}

// A hand-written history of three entries is filtered by --failed, --since and --port. Each case
// lists the times that must come back, in file order.
TEST_F(ProductionLineE2eTest, HistoryKeepsWhatTheFiltersAskFor) {
    const fs::path data = folder_ / "test-home/Documents/Quorvel/Padwright317";
    fs::create_directories(data);
    std::ofstream(data / "history.jsonl")
        << R"({"time":"2026-12-16T09:00:00Z","program":"kavlo-cli","file":"/a.hex","port":"COM3","portPath":"/dev/ttyS2","ok":false,"reason":"busy"})"
        << "\n"
        << R"({"time":"2026-12-17T09:00:00Z","program":"kavlo-cli","file":"/a.hex","port":"COM3","portPath":"/dev/ttyS2","ok":true})"
        << "\n"
        << R"({"time":"2026-12-17T10:00:00Z","program":"kavlo","file":"/b.hex","port":"COM4","portPath":"/dev/ttyS3","ok":false,"reason":"cancelled"})"
        << "\n";
    // A --since date alone keeps both 2026-12-17 entries, while 09:30 drops the 09:00 one. "com3"
    // matches COM3 in any case, and /dev/ttyS3 matches by port path. 100000d keeps all three
    // entries, so only --failed and --port narrow the last case.
    const struct {
        std::vector<std::string> filter;
        std::vector<std::string> times;
    } cases[] = {
        {{"--failed"}, {"2026-12-16T09:00:00Z", "2026-12-17T10:00:00Z"}},
        {{"--since", "2026-12-17"}, {"2026-12-17T09:00:00Z", "2026-12-17T10:00:00Z"}},
        {{"--since", "2026-12-17T09:30"}, {"2026-12-17T10:00:00Z"}},
        {{"--port", "com3"}, {"2026-12-16T09:00:00Z", "2026-12-17T09:00:00Z"}},
        {{"--port", "/dev/ttyS3", "--failed"}, {"2026-12-17T10:00:00Z"}},
        {{"--since", "100000d", "--failed", "--port", "COM3"}, {"2026-12-16T09:00:00Z"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {KAVLO_CLI, "--json", "history"};
        argv.insert(argv.end(), c.filter.begin(), c.filter.end());
        const ProgramRun run = RunProgram(argv, folder_);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> times;
        const nlohmann::json json = Json(run);
        for (const auto& d : json["downloads"]) {
            times.push_back(d["time"]);
        }
        EXPECT_EQ(times, c.times) << c.filter.front();
    }
    // "yesterday" is not taken as a --since value; the message asks for a UTC time, with the usage
    // status 2.
    const ProgramRun bad = RunProgram({KAVLO_CLI, "history", "--since", "yesterday"}, folder_);
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--since yesterday: give a UTC time"), std::string::npos) << bad.err;
}

}  // namespace
