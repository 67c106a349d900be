// SPDX-License-Identifier: GPL-3.0-or-later
// kavlo-cli's workbench commands against brontel-sim and the running system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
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

// Each test gets its own temporary folder and a home folder at test-home inside it; the download
// history is later searched for under test-home.
class WorkbenchE2eTest : public ::testing::Test {
protected:
    testsupport::TempFolder temp_;
    // folder_ is initialized from temp_, which works only because temp_ is declared first; home_
    // depends on folder_ the same way.
    fs::path folder_ = temp_.Path();
    testsupport::ScopedHome home_{folder_ / "test-home"};
};

TEST_F(WorkbenchE2eTest, PortsAllListsThePortPathsEntriesWithTheirState) {
    testsupport::SimProgram device(folder_);
    ASSERT_TRUE(device.Ready()) << device.Errors();
    const fs::path ini = folder_ / "Kavlo.ini";
    device.WriteIni(ini);
    // Adds a COM9 entry whose path does not exist, to get the "missing" state; the CRLF matches
    // the rest of the ini file.
    std::ofstream(ini, std::ios::app) << "COM9=" << (folder_ / "gone").string() << "\r\n";

    // Finds the device entry by its path. When none matches, it records a failure and returns an
    // empty object, so the checks that follow fail without stopping the test.
    auto entry = [&](const nlohmann::json& json, const fs::path& path) {
        for (const auto& d : json["devices"]) {
            if (d["path"] == path.string()) {
                return d;
            }
        }
        ADD_FAILURE() << "no entry for " << path;
        return nlohmann::json{};
    };
    ProgramRun run =
        RunProgram({KAVLO_CLI, "--ini", ini.string(), "--json", "ports", "--all"}, folder_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json json = Json(run);
    EXPECT_EQ(json["ports"].size(), 16u);  // the COM table stays
    EXPECT_TRUE(json["hidKeypads"].is_array());
    // WriteIni maps COM3 to folder/tty, as the plain-text line at the end also shows.
    EXPECT_EQ(entry(json, folder_ / "tty")["comPorts"], nlohmann::json::array({3}));
    EXPECT_EQ(entry(json, folder_ / "tty")["state"], "free");
    EXPECT_EQ(entry(json, folder_ / "gone")["state"], "missing");

    // Held by another program: busy.
    int fd = ::open((folder_ / "tty").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // An exclusive flock held by this test process is enough for the CLI to report the port as
    // busy; the lock goes away when fd is closed.
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    run = RunProgram({KAVLO_CLI, "--ini", ini.string(), "--json", "ports", "--all"}, folder_);
    EXPECT_EQ(entry(Json(run), folder_ / "tty")["state"], "busy");
    ::close(fd);

    // Without --json the same entry is printed on one line: path, COM name, state and where the
    // mapping came from.
    run = RunProgram({KAVLO_CLI, "--ini", ini.string(), "ports", "--all"}, folder_);
    EXPECT_NE(run.out.find("  " + (folder_ / "tty").string() +
                           "  COM3  free  (set in [Port Paths] of Kavlo.ini)\n"),
              std::string::npos)
        << run.out;
}

TEST_F(WorkbenchE2eTest, DoctorFindsAFreshHomeWantingAndPassesOnceSetUp) {
    const fs::path home = folder_ / "home";
    fs::create_directories(home);
    // doctor runs with HOME and XDG_CONFIG_HOME pointing at an empty folder rather than the
    // fixture's home, so it starts from a fresh home.
    auto doctor = [&] {
        testsupport::Child child(
            {KAVLO_CLI, "--json", "doctor"}, folder_ / "doctor.out", folder_ / "doctor.err",
            {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string()});
        ProgramRun run;
        run.exitCode = child.Wait(std::chrono::seconds(30)).value_or(-1);
        run.out = ReadText(folder_ / "doctor.out");
        run.err = ReadText(folder_ / "doctor.err");
        return run;
    };
    // Finds a check by name; like entry above, a missing check fails and returns an empty object.
    auto check = [](const nlohmann::json& json, const std::string& name) {
        for (const auto& c : json["checks"]) {
            if (c["check"] == name) {
                return c;
            }
        }
        ADD_FAILURE() << "no check " << name;
        return nlohmann::json{};
    };

    // In a fresh home doctor exits 1, its data folder check suggests the mkdir command, and the
    // ini check fails.
    ProgramRun run = doctor();
    EXPECT_EQ(run.exitCode, 1) << run.err;
    nlohmann::json json = Json(run);
    EXPECT_FALSE(json["ok"]);
    const fs::path data = home / "Documents" / "Quorvel" / "Padwright317";
    EXPECT_EQ(check(json, "data folder")["fix"],
              "mkdir -p " + data.string() + " (or start padwright317 once, which makes it)");
    EXPECT_FALSE(check(json, "Kavlo.ini")["ok"]);

    // Once the data folder and the ini file pointing COM3 at the simulator's tty exist, every
    // check passes and doctor exits 0.
    testsupport::SimProgram device(folder_);
    ASSERT_TRUE(device.Ready()) << device.Errors();
    fs::create_directories(data);
    device.WriteIni(data / "Kavlo.ini");
    run = doctor();
    json = Json(run);
    // What this machine lacks for a HID keypad (the rule, the library) only warns.
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(json["ok"]) << run.out;
    EXPECT_TRUE(check(json, "data folder")["ok"]);
    EXPECT_TRUE(check(json, "Kavlo.ini")["ok"]);
    EXPECT_TRUE(check(json, "COM port")["ok"]) << check(json, "COM port");
    EXPECT_EQ(check(json, "COM port")["text"],
              "the loader's port COM3 = " + (folder_ / "tty").string() + " opens");
}

// A small whole user image the keypad takes without a question.
void WriteHexFile(const fs::path& path, int n) {
    // Binary mode keeps the hex text's line ends exactly as HexFileText produced them.
    std::ofstream(path, std::ios::binary)
        << testsupport::HexFileText(testsupport::WholeUserImage(n));
}

// The download history below a home folder; empty when there is none.
fs::path HistoryFile(const fs::path& home) {
    // The error_code overloads mean a missing home gives an empty path instead of throwing; the
    // first history.jsonl found is returned.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(home, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path().filename() == "history.jsonl") {
            return it->path();
        }
    }
    return {};
}

// Polls every 100 ms until the file holds at least count JSON lines; returns false when the
// timeout passes first.
bool AwaitLines(const fs::path& path, size_t count, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(path) && JsonLines(path).size() >= count) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// The keypad is flashed, stays plugged in and is not flashed again; unplugged and plugged
// in, it counts as the next unit.
TEST_F(WorkbenchE2eTest, RepeatFlashesEachKeypadOnceAndWaitsForTheUnplug) {
    testsupport::SimProgram sim(folder_, testsupport::SimOptions().WithControl());
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const fs::path tty = sim.Tty();
    // Each command opens the control file again and writes one line, closed before say returns.
    auto say = [&](const char* command) { std::ofstream(sim.Control()) << command << "\n"; };
    const fs::path ini = folder_ / "Kavlo.ini", log = folder_ / "units.jsonl";
    // The ini maps COM3 straight to the simulator's tty, the port the records below must name.
    std::ofstream(ini) << "[Com Port Configuration]\r\nComPort=3\r\n[Port Paths]\r\nCOM3="
                       << tty.string() << "\r\n";
    WriteHexFile(folder_ / "defs.hex", 220);

    // A log that a run before this one wrote: this run numbers its keypads on from there.
    std::ofstream(log) << "{\"unit\":6,\"ok\":true}\n";
    testsupport::Child cli(
        {KAVLO_CLI, "--ini", ini.string(), "--station", "bench 2", "--operator", "Ana", "download",
         (folder_ / "defs.hex").string(), "--repeat", "--count", "2", "--log", log.string()},
        folder_ / "cli.out", folder_ / "cli.err");
    // Two lines means the old record plus the first keypad flashed in this run.
    ASSERT_TRUE(AwaitLines(log, 2, std::chrono::seconds(60))) << ReadText(folder_ / "cli.err");
    // Three seconds with the keypad still plugged in must add no record.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(JsonLines(log).size(), 2u) << "flashed again while still plugged in";
    // Unplug, wait, and plug in again: only then does the second keypad get flashed, which reaches
    // --count 2 and ends the run with 0.
    say("unplug");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    say("plug");
    const auto exitCode = cli.Wait(std::chrono::seconds(60));
    const std::string err = ReadText(folder_ / "cli.err");
    ASSERT_EQ(exitCode, 0) << err;

    std::vector<nlohmann::json> units = JsonLines(log);
    ASSERT_EQ(units.size(), 3u);
    // Drops the earlier run's record, so units[0] and units[1] are this run's units 7 and 8, lined
    // up with the two history records.
    units.erase(units.begin());
    // The history holds the same records, field for field but the unit's total time.
    const fs::path historyPath = HistoryFile(folder_ / "test-home");
    const std::vector<nlohmann::json> history = JsonLines(historyPath);
    ASSERT_EQ(history.size(), 2u) << historyPath;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(units[i]["unit"], i + 7);
        EXPECT_EQ(units[i]["station"], "bench 2");
        EXPECT_EQ(units[i]["operator"], "Ana");
        EXPECT_EQ(units[i]["file"], (folder_ / "defs.hex").string());
        EXPECT_EQ(units[i]["fileSha256"].get<std::string>().size(), 64u);
        EXPECT_EQ(units[i]["imageSha256"].get<std::string>().size(), 64u);
        EXPECT_NE(units[i]["imageSha256"], units[i]["fileSha256"]);  // text vs bytes
        EXPECT_EQ(units[i]["port"], "COM3");
        EXPECT_EQ(units[i]["portPath"], tty.string());
        EXPECT_EQ(units[i]["result"], 0);
        EXPECT_EQ(units[i]["ok"], true);
        EXPECT_EQ(units[i]["verdict"], "PASS");
        EXPECT_TRUE(units[i]["time"].get<std::string>().ends_with("Z")) << units[i]["time"];
        std::vector<std::string> unitKeys, historyKeys;
        for (const auto& [key, value] : units[i].items()) {
            unitKeys.push_back(key);
        }
        for (const auto& [key, value] : history[static_cast<size_t>(i)].items()) {
            historyKeys.push_back(key);
        }
        // The log record and the history record must have the same keys in the same order, and the
        // listed fields must be equal.
        EXPECT_EQ(unitKeys, historyKeys);
        for (const char* same : {"unit", "station", "operator", "file", "fileSha256", "imageSha256",
                                 "port", "identity", "result", "ok", "verdict", "expectedMs"}) {
            EXPECT_EQ(units[i][same], history[static_cast<size_t>(i)][same]) << same;
        }
        EXPECT_EQ(units[i]["identity"]["versionText"], "BRONTEL SIM V6.2");
        EXPECT_GT(units[i]["durationMs"].get<int>(), 0);
        // totalMs must be at least durationMs.
        EXPECT_GE(units[i]["totalMs"].get<int>(), units[i]["durationMs"].get<int>());
        EXPECT_GT(units[i]["expectedMs"].get<int>(), 0);
        EXPECT_FALSE(units[i]["time"].get<std::string>().empty());
    }
    // On stderr, the verdict is followed directly by the request to unplug, and the run ends with
    // a tally of passes and failures.
    EXPECT_NE(err.find("Keypad 7: PASS\nKeypad 7: done, unplug"), std::string::npos) << err;
    EXPECT_NE(err.find("2 keypads: 2 passed, 0 failed."), std::string::npos) << err;
    // stderr is a file here: no bell, no cursor codes.
    EXPECT_EQ(err.find_first_of("\a\x1b"), std::string::npos) << err;
}

// Every way of naming the port reaches the keypad through the station: Kavlo.ini's COM number,
// --port COMn, --port PATH (relative to the working folder) and
// --port auto. (usb:VID:PID needs a USB identity; the in-process station test gives one.)
TEST_F(WorkbenchE2eTest, EveryFormOfPortReachesTheKeypad) {
    testsupport::SimProgram sim(folder_);
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const fs::path ini = folder_ / "Kavlo.ini";
    sim.WriteIni(ini);  // COM3 = folder/tty
    WriteHexFile(folder_ / "defs.hex", 188);
    const std::string hex = (folder_ / "defs.hex").string();
    // what names the case, port holds the extra arguments, given is the port value the unit record
    // must hold, and name is the text expected on stderr.
    struct Form {
        const char* what;
        std::vector<std::string> port;
        std::string given, name;
    };
    const std::string tty = sim.Tty();
    const Form forms[] = {
        {"Kavlo.ini", {}, "COM3", "COM3"},
        {"--port COMn", {"--port", "com3"}, "COM3", "COM3"},
        {"--port PATH", {"--port", "tty"}, "tty", "tty (" + tty + ")"},
        {"--port auto", {"--port", "auto"}, "auto", "auto (" + tty + ")"},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        // The station finds the keypad, then the loader's own identify and download reach it.
        std::vector<std::string> args = {KAVLO_CLI, "--ini", ini.string(), "--yes", "--json"};
        args.insert(args.end(), form.port.begin(), form.port.end());
        args.insert(args.end(), {"download", hex, "--repeat", "--count", "1"});
        // The working folder is folder_, so the relative "tty" resolves to the simulator's tty.
        const ProgramRun r = RunProgram(args, folder_, std::chrono::seconds(30), folder_);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The first line of stdout is the unit's JSON record.
        const nlohmann::json unit = nlohmann::json::parse(r.out.substr(0, r.out.find('\n')));
        EXPECT_EQ(unit["port"], form.given);
        EXPECT_EQ(unit["portPath"], tty);
        EXPECT_EQ(unit["verdict"], "PASS");
        EXPECT_NE(r.err.find(form.name), std::string::npos) << r.err;
    }
}

// Declared here so the tests before its definition can use it.
bool AwaitText(const fs::path& path, const std::string& what, std::chrono::seconds timeout);

// What the file alone tells is told before the first keypad: a cut file is refused at once
// (no keypad is there to wait for), and the .ckd's keys 21 to 24 warning reaches the run's
// JSON summary as a single download's JSON has it.
TEST_F(WorkbenchE2eTest, RepeatChecksTheFileBeforeTheFirstKeypad) {
    // COM3 points at a path that does not exist, so the refusal has to come from checking the file
    // rather than from the port.
    const fs::path ini = folder_ / "Kavlo.ini";
    std::ofstream(ini) << "[Com Port Configuration]\r\nComPort=3\r\n[Port Paths]\r\nCOM3="
                       << (folder_ / "absent").string() << "\r\n";
    const std::string full = testsupport::HexFileText(testsupport::WholeUserImage(220));
    // Half of the hex text, which leaves an incomplete user image.
    std::ofstream(folder_ / "cut.hex") << full.substr(0, full.size() / 2);
    const ProgramRun cut = RunProgram({KAVLO_CLI, "--ini", ini.string(), "--yes", "--json",
                                       "download", (folder_ / "cut.hex").string(), "--repeat"},
                                      folder_, std::chrono::seconds(20));
    // The run exits 6 with errorKind refused-by-check, and the absence of "waiting for it" shows
    // it never started waiting for a keypad.
    EXPECT_EQ(cut.exitCode, 6) << cut.err;
    const nlohmann::json refused = Json(cut);
    EXPECT_EQ(refused["errorKind"], "refused-by-check");
    EXPECT_NE(refused["error"].get<std::string>().find("does not hold a whole user definition"),
              std::string::npos)
        << refused;
    EXPECT_EQ(cut.err.find("waiting for it"), std::string::npos) << cut.err;

    testsupport::SimProgram sim(folder_);
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    sim.WriteIni(ini);
    // Sections [KEY0] and [KEY21]; the warning must call the second one "key 22 [KEY21]",
    // numbering keys from one.
    std::ofstream(folder_ / "keys.ckd")
        << "[GLOBAL_PARAMETERS]\r\n[KEY0]\r\nLevel_1_Codes=41\r\n[KEY21]\r\nLevel_1_Codes=42\r\n";
    const ProgramRun ckd =
        RunProgram({KAVLO_CLI, "--ini", ini.string(), "--yes", "--json", "download",
                    (folder_ / "keys.ckd").string(), "--repeat", "--count", "1"},
                   folder_, std::chrono::seconds(60));
    ASSERT_EQ(ckd.exitCode, 0) << ckd.err;
    // The summary is the last line of stdout. Searching back from size − 2 skips the final
    // newline: for "a\nb\n" (size 4), rfind('\n', 2) gives 1, and the line starts at 2.
    const std::string summaryLine = ckd.out.substr(ckd.out.rfind('\n', ckd.out.size() - 2) + 1);
    const nlohmann::json summary = nlohmann::json::parse(summaryLine);
    ASSERT_EQ(summary["warnings"].size(), 1u) << summaryLine;
    EXPECT_NE(summary["warnings"][0].get<std::string>().find("key 22 [KEY21]"), std::string::npos)
        << summary;
    // Asked once, before the first keypad.
    size_t questions = 0;
    // Counts each "OK (--yes)" on stderr; exactly one means the question was asked once for the
    // whole run.
    for (size_t at = ckd.err.find("OK (--yes)"); at != std::string::npos;
         at = ckd.err.find("OK (--yes)", at + 1)) {
        ++questions;
    }
    EXPECT_EQ(questions, 1u) << ckd.err;
}

// --port auto with two keypads answering: the run says so and names their ports rather than
// wait without a word.
TEST_F(WorkbenchE2eTest, RepeatWithPortAutoNamesSeveralKeypads) {
    fs::create_directories(folder_ / "a");
    fs::create_directories(folder_ / "b");
    // Two simulators in separate subfolders give two ttys, which the ini maps to COM3 and COM4, so
    // auto finds a keypad on both.
    testsupport::SimProgram a(folder_ / "a");
    testsupport::SimProgram b(folder_ / "b");
    ASSERT_TRUE(a.Ready() && b.Ready()) << a.Errors() << b.Errors();
    const fs::path ini = folder_ / "Kavlo.ini";
    std::ofstream(ini) << "[Com Port Configuration]\r\nComPort=3\r\n[Port Paths]\r\nCOM3="
                       << a.Tty() << "\r\nCOM4=" << b.Tty() << "\r\n";
    WriteHexFile(folder_ / "defs.hex", 220);
    testsupport::Child cli({KAVLO_CLI, "--ini", ini.string(), "--yes", "--port", "auto", "download",
                            (folder_ / "defs.hex").string(), "--repeat"},
                           folder_ / "cli.out", folder_ / "cli.err");
    EXPECT_TRUE(AwaitText(folder_ / "cli.err",
                          "keypads answered on several ports: ", std::chrono::seconds(30)))
        << ReadText(folder_ / "cli.err");
    const std::string err = ReadText(folder_ / "cli.err");
    EXPECT_NE(err.find(a.Tty()), std::string::npos) << err;
    EXPECT_NE(err.find(b.Tty()), std::string::npos) << err;
    cli.Send(SIGTERM);
    // 143 is 128 + 15, the exit status for SIGTERM, which the run uses when it stops this way.
    EXPECT_EQ(cli.Wait(std::chrono::seconds(10)), 143);
}

// A user image whose bytes are nearly all inside macros: a download cut off anywhere leaves
// the keypad echoing inside a macro, where the echo-off command is data.
void WriteLongMacroHexFile(const fs::path& path, int keys) {
    // Three header bytes and then 25 zeros. A key with macros then adds 6 record bytes plus, for
    // each of its two levels, the byte 100 and 100 letters cycling A to Z; a key without macros
    // adds 6 + 2 = 8. With keys = 10 that makes 28 + 10 × 208 + 10 × 8 = 2188 bytes.
    std::vector<int> image = {0x1B, 1, 25};
    for (int i = 0; i < 25; ++i) {
        image.push_back(0);
    }
    // Twenty key records make a whole image; the first `keys` hold long macros.
    for (int key = 0; key < std::max(keys, 20); ++key) {
        for (int b : {0x1B, 2, key, 0, 0, key}) {
            image.push_back(b);
        }
        for (int level = 0; level < 2; ++level) {
            if (key >= keys) {
                image.push_back(0);
                continue;
            }
            image.push_back(100);
            for (int i = 0; i < 100; ++i) {
                image.push_back('A' + (i % 26));
            }
        }
    }
    // Each byte becomes two uppercase hex digits in double quotes on a CRLF line of its own.
    std::ofstream file(path, std::ios::binary);
    for (int b : image) {
        char two[3];
        // A buffer of 3 holds two digits and the terminator; every value written here is below
        // 256, so two digits always fit.
        std::snprintf(two, sizeof two, "%02X", b);
        file << "\"" << two << "\"\r\n";
    }
}

// Waits until the text of path holds what.
bool AwaitText(const fs::path& path, const std::string& what, std::chrono::seconds timeout) {
    // Rereads the whole file every 50 ms until the text appears; returns false when the timeout
    // passes first.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (ReadText(path).find(what) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A loader stopped in the middle of a user image leaves the keypad echoing; the next
// identification stays quiet until the keypad gives up the dead transfer, and then finds it.
TEST_F(WorkbenchE2eTest, AKeypadLeftInADownloadIsFoundByTheNextRun) {
    testsupport::SimProgram sim(folder_);
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const fs::path ini = folder_ / "Kavlo.ini";
    sim.WriteIni(ini);
    WriteLongMacroHexFile(folder_ / "long.hex", 10);
    {
        testsupport::Child cli({KAVLO_CLI, "--ini", ini.string(), "--yes", "download",
                                (folder_ / "long.hex").string()},
                               folder_ / "cut.out", folder_ / "cut.err");
        ASSERT_TRUE(
            AwaitText(folder_ / "cut.err", "Downloading USER HEX file:", std::chrono::seconds(30)));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // well into the macros
        // Wait must return 143, the status of an end by SIGTERM.
        cli.Terminate();
        ASSERT_EQ(cli.Wait(std::chrono::seconds(10)), 143);
    }
    // Retried at once, as a person would.
    const ProgramRun run =
        RunProgram({KAVLO_CLI, "--ini", ini.string(), "--json", "identify"}, folder_);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json json = Json(run);
    EXPECT_EQ(json["identity"]["versionText"], "BRONTEL SIM V6.2");
    // The log must show both steps of identification succeeding, along with the note about a
    // download that had been cut off.
    EXPECT_NE(json["log"].get<std::string>().find(
                  "Contacting device. SUCCESS.\r\n RS232 : Getting version information. SUCCESS."),
              std::string::npos)
        << json["log"];
    EXPECT_NE(json["log"].get<std::string>().find("still in a download that had been cut off"),
              std::string::npos)
        << json["log"];
}

// The first Ctrl+C lets the keypad under way finish; a second stops at once and still records
// it, with the summary.
TEST_F(WorkbenchE2eTest, ASecondInterruptRecordsTheKeypadItCutOff) {
    testsupport::SimProgram sim(folder_);
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const fs::path ini = folder_ / "Kavlo.ini", log = folder_ / "units.jsonl";
    sim.WriteIni(ini);
    WriteLongMacroHexFile(folder_ / "long.hex", 10);
    testsupport::Child cli({KAVLO_CLI, "--ini", ini.string(), "--yes", "--json", "download",
                            (folder_ / "long.hex").string(), "--repeat", "--log", log.string()},
                           folder_ / "cli.out", folder_ / "cli.err");
    ASSERT_TRUE(
        AwaitText(folder_ / "cli.err", "Downloading USER HEX file:", std::chrono::seconds(30)))
        << ReadText(folder_ / "cli.err");
    // The first SIGINT only asks to stop after the current keypad; the acknowledgement must appear
    // within 2 s.
    cli.Send(SIGINT);
    EXPECT_TRUE(AwaitText(folder_ / "cli.err",
                          "stopping after this keypad; Ctrl+C again to stop now",
                          std::chrono::seconds(2)));
    cli.Send(SIGINT);
    // 130 is 128 + 2, the exit status for SIGINT.
    EXPECT_EQ(cli.Wait(std::chrono::seconds(10)), 130);

    const std::vector<nlohmann::json> units = JsonLines(log);
    ASSERT_EQ(units.size(), 1u);
    // The cut-off keypad is recorded with a null result, ok false and an "interrupted" reason; it
    // is unit 1 because the log started empty.
    EXPECT_EQ(units[0]["result"], nullptr);
    EXPECT_EQ(units[0]["ok"], false);
    EXPECT_TRUE(units[0]["reason"].get<std::string>().starts_with("interrupted")) << units[0];
    EXPECT_EQ(units[0]["unit"], 1);
    EXPECT_GT(units[0]["totalMs"].get<int>(), 0);
    const std::string out = ReadText(folder_ / "cli.out");
    EXPECT_NE(out.find("\"verdict\":\"FAIL: interrupted"), std::string::npos) << out;
    EXPECT_NE(out.find("\"interrupted\":1"), std::string::npos) << out;
    EXPECT_NE(ReadText(folder_ / "cli.err").find("1 keypad: 0 passed, 0 failed, 1 interrupted."),
              std::string::npos)
        << ReadText(folder_ / "cli.err");
}

// SIGTERM asks nobody: the run stops at once and still writes the keypad it cut off, the
// summary, and the download's record in the history, as a second Ctrl+C does.
TEST_F(WorkbenchE2eTest, SigtermRecordsTheKeypadItCutOffAndTheHistory) {
    testsupport::SimProgram sim(folder_);
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const fs::path ini = folder_ / "Kavlo.ini", log = folder_ / "units.jsonl";
    sim.WriteIni(ini);
    WriteLongMacroHexFile(folder_ / "long.hex", 10);
    // Both modes share the folder and the home, so the history keeps growing: 1 record after the
    // --repeat run and 2 after the single download.
    for (const bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "--repeat" : "one download");
        std::vector<std::string> args = {KAVLO_CLI, "--ini",    ini.string(),
                                         "--yes",   "download", (folder_ / "long.hex").string()};
        if (repeat) {
            args.insert(args.end(), {"--repeat", "--log", log.string()});
        }
        testsupport::Child cli(args, folder_ / "cli.out", folder_ / "cli.err");
        ASSERT_TRUE(
            AwaitText(folder_ / "cli.err", "Downloading USER HEX file:", std::chrono::seconds(30)))
            << ReadText(folder_ / "cli.err");
        // 300 ms after the download starts, the transfer is under way when SIGTERM arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cli.Send(SIGTERM);
        EXPECT_EQ(cli.Wait(std::chrono::seconds(10)), 143);
        // Only --repeat writes the units log and the end-of-run summary; both modes write the
        // history.
        if (repeat) {
            const std::vector<nlohmann::json> units = JsonLines(log);
            ASSERT_EQ(units.size(), 1u);
            EXPECT_TRUE(units[0]["reason"].get<std::string>().starts_with("interrupted"));
            EXPECT_NE(
                ReadText(folder_ / "cli.err").find("1 keypad: 0 passed, 0 failed, 1 interrupted."),
                std::string::npos)
                << ReadText(folder_ / "cli.err");
        }
        const fs::path historyPath = HistoryFile(folder_ / "test-home");
        const std::vector<nlohmann::json> history = JsonLines(historyPath);
        ASSERT_EQ(history.size(), repeat ? 1u : 2u) << historyPath;
        EXPECT_EQ(history.back()["ok"], false);
        EXPECT_EQ(history.back()["file"], (folder_ / "long.hex").string());
        EXPECT_TRUE(history.back()["reason"].get<std::string>().starts_with("interrupted"));
        // The keypad gives up the dead transfer before the next run asks it.
        std::this_thread::sleep_for(std::chrono::seconds(4));
    }
}

// Keypads plugged in and out at random gaps: each plug is flashed once, none twice, and the
// run never hangs. The normal run is short; scripts/soak runs the full one
// (BRONTEL_SOAK_PLUGS=30, gaps of 0.2 s to 3 s).
TEST_F(WorkbenchE2eTest, SoakEveryPlugIsFlashedOnceAtAnyGap) {
    // Reads a number from the environment, or uses fallback when the variable is unset; text that
    // is not a number reads as 0.
    auto env = [](const char* name, double fallback) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::atof(value) : fallback;
    };
    // By default there are 4 plugs, with gaps drawn from 200 ms up to 1000 ms.
    const int plugs = static_cast<int>(env("BRONTEL_SOAK_PLUGS", 4));
    const double longestGap = env("BRONTEL_SOAK_LONGEST_GAP", 1.0);
    // A fixed seed makes the same gaps come back on every run until the seed variable changes.
    std::mt19937 random(static_cast<unsigned>(env("BRONTEL_SOAK_SEED", 26)));
    std::uniform_int_distribution<int> gapMs(200, static_cast<int>(longestGap * 1000));

    testsupport::SimProgram sim(folder_, testsupport::SimOptions().WithControl());
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const fs::path ini = folder_ / "Kavlo.ini", log = folder_ / "units.jsonl";
    sim.WriteIni(ini);
    WriteHexFile(folder_ / "defs.hex", 220);
    testsupport::Child cli(
        {KAVLO_CLI, "--ini", ini.string(), "download", (folder_ / "defs.hex").string(), "--repeat",
         "--count", std::to_string(plugs), "--log", log.string()},
        folder_ / "cli.out", folder_ / "cli.err");
    // For each plug: wait for its record, then keep it plugged in for a random hold, check that no
    // second record appeared, and replug after a random time away. The loop stops after the last
    // plug is recorded, without replugging.
    for (int unit = 1; unit <= plugs; ++unit) {
        ASSERT_TRUE(AwaitLines(log, static_cast<size_t>(unit), std::chrono::seconds(60)))
            << "plug " << unit << " was not flashed\n"
            << ReadText(folder_ / "cli.err");
        if (unit == plugs) {
            break;
        }
        const int hold = gapMs(random), away = gapMs(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(hold));
        ASSERT_EQ(JsonLines(log).size(), static_cast<size_t>(unit)) << "flashed twice";
        // The replug goes through the simulator's control, and the time away is given in
        // milliseconds.
        ASSERT_TRUE(sim.Say("replug " + std::to_string(away)));
    }
    // With --count reached, the CLI must exit 0 within 30 s instead of waiting for another plug.
    ASSERT_EQ(cli.Wait(std::chrono::seconds(30)), 0) << ReadText(folder_ / "cli.err");
    const std::vector<nlohmann::json> units = JsonLines(log);
    ASSERT_EQ(units.size(), static_cast<size_t>(plugs));
    for (const nlohmann::json& unit : units) {
        EXPECT_EQ(unit["verdict"], "PASS") << unit;
    }
}

// kavlo-cli with its stderr on a pseudo-terminal of the given width (stdout to /dev/null):
// what the terminal received.
std::string RunOnTerminal(const std::vector<std::string>& argv, const std::string& term,
                          int columns) {
    // If no pseudo-terminal can be had, the returned text says so, and the caller's checks fail
    // with that text shown.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        return "no pseudo-terminal";
    }
    const std::string slavePath = ptsname(master);
    const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    ioctl(slave, TIOCSWINSZ, &size);
    // The child gets /dev/null on stdin and stdout, the slave as stderr and the given TERM. execv
    // does no PATH search, so argv[0] must be a path.
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(slave, 2);
        setenv("TERM", term.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only if execv fails; _exit ends the forked copy without running the test
        // process's exit handlers.
        _exit(127);
    }
    ::close(slave);
    std::string received;
    char buffer[4096];
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        // Sixty seconds without output also ends the read.
        if (poll(&fd, 1, 60000) <= 0) {
            break;
        }
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            break;  // EIO once the child is gone
        }
        received.append(buffer, static_cast<size_t>(n));
    }
    // Reaps the child so no zombie is left.
    waitpid(pid, nullptr, 0);
    ::close(master);
    return received;
}

// The progress bars drawn on a terminal, "[##..] 40%" and what follows on that line up to
// a line end or an escape code.
std::vector<std::string> ProgressBars(const std::string& received) {
    std::vector<std::string> bars;
    // Scans each '[': the cells may only be '#' or '.', followed by "] ", at least one digit and
    // '%'. "[##..] 40% x\r" is cut at the \r into "[##..] 40% x"; any '[' that does not fit the
    // pattern is skipped by one character.
    for (size_t at = received.find('['); at != std::string::npos; at = received.find('[', at)) {
        const size_t closing = received.find_first_not_of("#.", at + 1);
        if (closing == std::string::npos || received.compare(closing, 2, "] ") != 0) {
            ++at;
            continue;
        }
        const size_t digits = closing + 2;
        const size_t percent = received.find_first_not_of("0123456789", digits);
        // percent == digits means no digit followed "] ".
        if (percent == digits || percent == std::string::npos || received[percent] != '%') {
            ++at;
            continue;
        }
        size_t end = received.find_first_of("\r\n\x1b", percent);
        if (end == std::string::npos) {
            end = received.size();
        }
        bars.push_back(received.substr(at, end - at));
        at = end;
    }
    return bars;
}

// On a terminal the bar fits its width and reaches 100 % only at the end; a dumb terminal
// gets neither cursor codes nor the bell.
TEST_F(WorkbenchE2eTest, TheBarFitsTheTerminalAndADumbOneGetsNoCodes) {
    testsupport::SimProgram sim(folder_);
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const fs::path ini = folder_ / "Kavlo.ini";
    sim.WriteIni(ini);
    WriteHexFile(folder_ / "defs.hex", 220);
    const std::vector<std::string> download = {
        KAVLO_CLI, "--ini", ini.string(), "--yes", "download", (folder_ / "defs.hex").string()};

    // On a dumb terminal the download still succeeds, with no bell and no escape codes at all.
    const std::string dumb = RunOnTerminal(download, "dumb", 40);
    EXPECT_NE(dumb.find("USER BURN SUCCESS!"), std::string::npos) << dumb;
    EXPECT_EQ(dumb.find_first_of("\a\x1b"), std::string::npos) << dumb;

    // On a 40-column xterm every bar stays under 40 characters, and only the last bar drawn shows
    // 100%.
    const std::string narrow = RunOnTerminal(download, "xterm", 40);
    EXPECT_NE(narrow.find("USER BURN SUCCESS!"), std::string::npos) << narrow;
    const std::vector<std::string> bars = ProgressBars(narrow);
    ASSERT_FALSE(bars.empty()) << narrow;
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_LT(bars[i].size(), 40u) << bars[i];
        EXPECT_EQ(bars[i].find("100%") != std::string::npos, i + 1 == bars.size()) << bars[i];
    }
}

// What the CLI refuses before anything starts, and the line it adds where the loader's log
// sends the user to a control of its window.
TEST_F(WorkbenchE2eTest, UsageErrorsAndWhatToDoInATerminal) {
    const fs::path ini = folder_ / "Kavlo.ini";
    // The ini has only the section header and no port number, which leads to the port-missing exit
    // below.
    std::ofstream(ini) << "[Com Port Configuration]\r\n";
    // A --count of 0, a negative count, and --hid combined with --port are each refused with exit
    // 2 before anything starts.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"download", "x.hex", "--repeat", "--count", "0"},
          std::vector<std::string>{"download", "x.hex", "--repeat", "--count", "-2"},
          std::vector<std::string>{"--hid", "--port", "COM3", "identify"}}) {
        std::vector<std::string> argv = {KAVLO_CLI, "--ini", ini.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProgramRun run = RunProgram(argv, folder_);
        EXPECT_EQ(run.exitCode, 2) << args.back() << run.err;
    }
    const ProgramRun run = RunProgram({KAVLO_CLI, "--ini", ini.string(), "identify"}, folder_);
    EXPECT_EQ(run.exitCode, 4);  // no port: port-missing
    // After the loader's own line about the Port Setup control, the CLI adds a line saying which
    // command to use in a terminal.
    EXPECT_NE(run.err.find("        Click on \"Port Setup\" to change port settings.\n        In "
                           "a terminal: kavlo-cli search"),
              std::string::npos)
        << run.err;
}

}  // namespace
