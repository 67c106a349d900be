// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "tests/support/base/child_process.h"
#include "tests/support/base/scoped_home.h"
#include "tests/support/base/user_images.h"
#include "tests/support/sim/sim_program.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;
using testsupport::ReadText;

// brontel-sim on a pseudo-terminal, reachable as COM3 through "Port Paths".
using SimulatedDevice = testsupport::SimProgram;

// Members are initialised in declaration order. folder_ reads temp_, and home_ is built from
// folder_, so these three must stay in this order.
class DeviceCommandsE2eTest : public ::testing::Test {
protected:
    // A download file of a whole image of n bytes; returns the bytes as upper-case hex, as
    // the device saves.
    std::string WriteHexFile(const fs::path& path, int n) {
        // WholeUserImage gives the n image bytes, and HexFileText gives the download-file text
        // that is written to path.
        const std::vector<uint8_t> image = testsupport::WholeUserImage(n);
        std::ofstream(path, std::ios::binary) << testsupport::HexFileText(image);
        std::string hex;
        // Each byte becomes its high nibble then its low one, so 0x3A gives "3A". The result is
        // compared with StopAndReadUserArea.
        const char* digits = "0123456789ABCDEF";
        for (uint8_t b : image) {
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        return hex;
    }

    testsupport::TempFolder temp_;
    fs::path folder_ = temp_.Path();
    // The download history is written beneath this folder, in
    // Documents/Quorvel/Padwright317/history.jsonl, as the history test reads it.
    testsupport::ScopedHome home_{folder_ / "test-home"};
};

TEST_F(DeviceCommandsE2eTest, CliDownloadPutsTheImageIntoTheDevice) {
    SimulatedDevice device(folder_);
    ASSERT_TRUE(device.Ready()) << ReadText(folder_ / "sim.err");
    // WriteIni writes a Kavlo.ini that reaches the simulated port as COM3.
    device.WriteIni(folder_ / "Kavlo.ini");
    const std::string expected = WriteHexFile(folder_ / "defs.hex", 220);

    Child cli({KAVLO_CLI, "--ini", (folder_ / "Kavlo.ini").string(), "--json", "download",
               (folder_ / "defs.hex").string()},
              folder_ / "cli.out", folder_ / "cli.err");
    // Wait gives no value on timeout, and that also fails the assertion against 0.
    std::optional<int> status = cli.Wait(std::chrono::seconds(60));
    ASSERT_EQ(status, 0) << ReadText(folder_ / "cli.err");
    auto json = nlohmann::json::parse(ReadText(folder_ / "cli.out"));
    EXPECT_EQ(json["result"], 0);
    const std::string log = json["log"];
    // Lines in the log end with CRLF, so the expected text spells out \r\n.
    EXPECT_NE(log.find("\r\nStarting download. Please wait.\r\nDownloading USER HEX file:\r\n"
                       "...USER BURN SUCCESS!"),
              std::string::npos)
        << log;
    // The transfer's estimate and what it took (checked against each other elsewhere).
    EXPECT_GT(json["expectedMs"].get<int>(), 0);
    EXPECT_GT(json["durationMs"].get<int>(), 0);
    // The device's user area must equal the hex that WriteHexFile returned.
    EXPECT_EQ(device.StopAndReadUserArea(), expected);
}

// Every download that ends adds one line to the history, success or failure; opening the
// same image again tells when it was last downloaded, in a line of our own after the system's.
TEST_F(DeviceCommandsE2eTest, DownloadsGrowTheHistoryByOneLineEach) {
    SimulatedDevice device(folder_);
    ASSERT_TRUE(device.Ready()) << ReadText(folder_ / "sim.err");
    device.WriteIni(folder_ / "Kavlo.ini");
    WriteHexFile(folder_ / "defs.hex", 220);
    const fs::path history =
        folder_ / "test-home" / "Documents" / "Quorvel" / "Padwright317" / "history.jsonl";
    // Any port arguments go between --json and the command. Each call overwrites cli.out and
    // parses it at once, so the two runs do not mix.
    auto download = [&](const std::string& ini, std::vector<std::string> port = {}) {
        std::vector<std::string> args = {KAVLO_CLI, "--ini", ini, "--json"};
        args.insert(args.end(), port.begin(), port.end());
        args.insert(args.end(), {"download", (folder_ / "defs.hex").string()});
        Child cli(args, folder_ / "cli.out", folder_ / "cli.err");
        const std::optional<int> status = cli.Wait(std::chrono::seconds(60));
        return std::make_pair(status, nlohmann::json::parse(ReadText(folder_ / "cli.out")));
    };

    // There is no history yet, so the first log has no "last downloaded" line.
    const auto [first, firstJson] = download((folder_ / "Kavlo.ini").string());
    ASSERT_EQ(first, 0) << ReadText(folder_ / "cli.err");
    EXPECT_EQ(firstJson["log"].get<std::string>().find("last downloaded"), std::string::npos);
    // COM3 points at a path that does not exist. The file is still read, the download fails with
    // exit 4, and the earlier success is named after the file-read line.
    std::ofstream(folder_ / "absent.ini")
        << "[Com Port Configuration]\r\nComPort=3\r\n[Port Paths]\r\nCOM3="
        << (folder_ / "absent").string() << "\r\n";
    const auto [second, secondJson] = download((folder_ / "absent.ini").string());
    EXPECT_EQ(second, 4);  // the port is not there
    const std::string log = secondJson["log"];
    const size_t read = log.find("\r\n...File read successfully.");
    const size_t ours = log.find("\r\n(This image was last downloaded ");
    ASSERT_NE(ours, std::string::npos) << log;
    EXPECT_LT(read, ours) << log;
    EXPECT_NE(log.find(" to COM3: success.)", ours), std::string::npos) << log;

    std::vector<nlohmann::json> lines;
    std::istringstream text(ReadText(history));
    // Each line of history.jsonl is parsed as its own JSON record. There are two, one success and
    // one failure, in the order they ended.
    for (std::string line; std::getline(text, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(lines.size(), 2u) << ReadText(history);
    EXPECT_EQ(lines[0]["ok"], true);
    EXPECT_EQ(lines[0]["result"], 0);
    EXPECT_EQ(lines[0]["program"], "kavlo-cli");
    EXPECT_EQ(lines[0]["file"], (folder_ / "defs.hex").string());
    EXPECT_EQ(lines[0]["port"], "COM3");
    EXPECT_EQ(lines[0]["portPath"], (folder_ / "tty").string());
    EXPECT_EQ(lines[0]["device"].get<std::string>().substr(0, 1), "R");
    EXPECT_EQ(lines[0]["fileSha256"].get<std::string>().size(), 64u);
    // Both runs sent the same file, so the image hashes match.
    EXPECT_EQ(lines[0]["imageSha256"], lines[1]["imageSha256"]);
    EXPECT_EQ(lines[1]["ok"], false);
    EXPECT_EQ(lines[1]["portPath"], (folder_ / "absent").string());
    EXPECT_FALSE(lines[1]["reason"].get<std::string>().empty());

    // A damaged line is skipped with a note; the others are listed.
    std::ofstream(history, std::ios::app) << "{\"time\": \"cut sh";
    Child list({KAVLO_CLI, "history", "--file", (folder_ / "defs.hex").string()},
               folder_ / "list.out", folder_ / "list.err");
    ASSERT_EQ(list.Wait(std::chrono::seconds(30)), 0) << ReadText(folder_ / "list.err");
    const std::string listed = ReadText(folder_ / "list.out");
    // Only the two good records are listed, one line each. The damaged third line is reported on
    // stderr.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed;
    EXPECT_NE(listed.find("success  COM3 (" + (folder_ / "tty").string() + ")"), std::string::npos)
        << listed;
    EXPECT_NE(ReadText(folder_ / "list.err").find("line 3 is damaged and was skipped"),
              std::string::npos)
        << ReadText(folder_ / "list.err");
    // The next record starts a line of its own after the damaged one, and names a port given
    // as a path as it was given.
    download((folder_ / "Kavlo.ini").string(), {"--port", (folder_ / "tty").string()});
    const std::string after = ReadText(history);
    // The damaged line had no newline, so "cut sh\n{" shows that one was added before the new
    // record.
    EXPECT_NE(after.find("cut sh\n{"), std::string::npos) << after;
    // rfind("\n{") finds the start of the last record, and +1 skips the newline.
    const nlohmann::json last = nlohmann::json::parse(after.substr(after.rfind("\n{") + 1));
    EXPECT_EQ(last["port"], (folder_ / "tty").string()) << after;
    EXPECT_EQ(last["portPath"], "") << after;
}

// Whether an ordinary user can open the port now (root ignores exclusive mode, which would
// hide the fault): the errno of the open, 0 when it opened.
int OpenAsOrdinaryUser(const fs::path& tty) {
    // canonical resolves any link, so that chmod acts on the device itself.
    const fs::path device = fs::canonical(tty);
    // Mode 0666 leaves no permission reason for an ordinary user's open to fail, so a failure
    // points to exclusive mode.
    chmod(device.c_str(), 0666);
    Child child([&] {
        // Running as root, the child drops to 65534. setgid must come first, because after setuid
        // the process can no longer change its group. If either call fails, the child returns 255.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return 255;
        }
        // O_NONBLOCK keeps the open from waiting on the line, and O_NOCTTY keeps the port from
        // becoming the child's controlling terminal.
        const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        return fd >= 0 ? 0 : errno;
    });
    // If the child gives no status, the result is -1.
    return child.Wait().value_or(-1);
}

// Ctrl+C or SIGTERM during a transfer stops it, releases the port and says so.
TEST_F(DeviceCommandsE2eTest, InterruptedTransferReleasesThePort) {
    SimulatedDevice device(folder_);
    ASSERT_TRUE(device.Ready()) << ReadText(folder_ / "sim.err");
    device.WriteIni(folder_ / "Kavlo.ini");
    // 4000 bytes keep the transfer going long enough for the signal to land during it.
    WriteHexFile(folder_ / "big.hex", 4000);
    // Held open here, so the device cannot clear exclusive mode itself: only the loader can.
    const int keep = open((folder_ / "tty").c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(keep, 0);
    for (int signal : {SIGINT, SIGTERM}) {
        Child cli({KAVLO_CLI, "--ini", (folder_ / "Kavlo.ini").string(), "download",
                   (folder_ / "big.hex").string()},
                  folder_ / "cli.out", folder_ / "cli.err");
        // This waits up to 1000 × 20 ms = 20 s for the download line, so the signal arrives
        // mid-transfer rather than before it.
        for (int i = 0; i < 1000 && ReadText(folder_ / "cli.err").find("Downloading USER HEX") ==
                                        std::string::npos;
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        cli.Send(signal);
        // A signal turns into exit status 128 + signal: 130 for SIGINT and 143 for SIGTERM.
        EXPECT_EQ(cli.Wait(std::chrono::seconds(20)), 128 + signal);
        const std::string err = ReadText(folder_ / "cli.err");
        EXPECT_NE(err.find("Downloading USER HEX"), std::string::npos) << err;
        EXPECT_NE(err.find("\r\n...Transfer interrupted."), std::string::npos) << err;
        // An ordinary user can open the port again, so the loader gave up exclusive mode before it
        // exited.
        EXPECT_EQ(OpenAsOrdinaryUser(folder_ / "tty"), 0) << signal;
    }
    close(keep);
}

// A loader killed outright cannot clean up: the device clears exclusive mode when the last
// program that had the port open is gone.
TEST_F(DeviceCommandsE2eTest, DeviceClearsExclusiveModeOfAKilledHost) {
    SimulatedDevice device(folder_);
    ASSERT_TRUE(device.Ready()) << ReadText(folder_ / "sim.err");
    // The child sets TIOCEXCL on the port, then kills itself with SIGKILL, so none of its own
    // cleanup can run.
    Child host([&] {
        const int fd = open((folder_ / "tty").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ioctl(fd, TIOCEXCL);
        raise(SIGKILL);
        return 0;
    });
    host.Wait();
    int result = -1;
    // The device clears the mode on its own time, so the open is retried up to 100 times, 20 ms
    // apart (2 s in all).
    for (int i = 0; i < 100 && (result = OpenAsOrdinaryUser(folder_ / "tty")) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(result, 0) << std::strerror(result);
}

TEST_F(DeviceCommandsE2eTest, CliPortOverrideReachesTheDeviceAndIsNotSaved) {
    SimulatedDevice device(folder_);
    ASSERT_TRUE(device.Ready()) << ReadText(folder_ / "sim.err");
    // ComPort=0 gives the file no port, so only --port can name the device.
    const std::string ini = "[Com Port Configuration]\r\nComPort=0\r\n";
    std::ofstream(folder_ / "Kavlo.ini") << ini;
    Child cli({KAVLO_CLI, "--ini", (folder_ / "Kavlo.ini").string(), "--port",
               (folder_ / "tty").string(), "--json", "identify"},
              folder_ / "cli.out", folder_ / "cli.err");
    ASSERT_EQ(cli.Wait(std::chrono::seconds(30)), 0) << ReadText(folder_ / "cli.err");
    auto json = nlohmann::json::parse(ReadText(folder_ / "cli.out"));
    EXPECT_EQ(json["found"], true);
    EXPECT_EQ(json["identity"]["connectionLetter"], "R");
    EXPECT_EQ(json["identity"]["firmwareVersion"], 0x62);
    EXPECT_EQ(json["identity"]["versionText"], "BRONTEL SIM V6.2");
    // The system's line says what Kavlo.ini holds; ours after it names the port used, as
    // given, not as a COM number it never had.
    EXPECT_NE(json["log"].get<std::string>().find(
                  "Reading KAVLO.INI:\r\nINI   : ERROR! No Kavlo.ini ComPort value.\r\n PORT  : "
                  "This run uses " +
                  (folder_ / "tty").string() + ", Baud=9600.\r\nChecking for Brontel on COM port:"),
              std::string::npos)
        << json["log"];
    // The ini file is byte-for-byte as written, so the override was not saved.
    EXPECT_EQ(ReadText(folder_ / "Kavlo.ini"), ini);

    // A relative path names the device from the working folder.
    Child relative({KAVLO_CLI, "--ini", (folder_ / "Kavlo.ini").string(), "--port", "tty", "--json",
                    "identify"},
                   folder_ / "rel.out", folder_ / "rel.err", {}, folder_);
    ASSERT_EQ(relative.Wait(std::chrono::seconds(30)), 0) << ReadText(folder_ / "rel.err");
    EXPECT_EQ(nlohmann::json::parse(ReadText(folder_ / "rel.out"))["found"], true);

    // A port setting in the file stays in the log as the file gives it.
    std::ofstream(folder_ / "Kavlo.ini") << "[Com Port Configuration]\r\nComPort=7\r\n";
    Child seven({KAVLO_CLI, "--ini", (folder_ / "Kavlo.ini").string(), "--port",
                 (folder_ / "tty").string(), "--json", "identify"},
                folder_ / "seven.out", folder_ / "seven.err");
    ASSERT_EQ(seven.Wait(std::chrono::seconds(30)), 0) << ReadText(folder_ / "seven.err");
    EXPECT_NE(nlohmann::json::parse(ReadText(folder_ / "seven.out"))["log"].get<std::string>().find(
                  "\r\n INI   : Found port setting (COM7, Baud=9600).\r\n PORT  : This run uses " +
                  (folder_ / "tty").string() + ", Baud=9600."),
              std::string::npos)
        << ReadText(folder_ / "seven.out");
}

// kavlo-cli uses the settings the window uses: Kavlo.ini in the data folder, from any working
// folder (here one holding a Kavlo.ini of its own).
TEST_F(DeviceCommandsE2eTest, CliIdentifyReadsKavloIniOfTheDataFolderFromAnyFolder) {
    SimulatedDevice device(folder_);
    ASSERT_TRUE(device.Ready()) << device.Errors();
    const fs::path home = folder_ / "home";
    const fs::path data = home / "Documents" / "Quorvel" / "Padwright317";
    fs::create_directories(data);
    fs::create_directories(folder_ / "config");
    device.WriteIni(data / "Kavlo.ini");
    const fs::path work = folder_ / "work";
    fs::create_directories(work);
    // This decoy has ComPort=0. The run only succeeds if COM3 is looked up in the data folder's
    // Kavlo.ini, which WriteIni filled.
    std::ofstream(work / "Kavlo.ini") << "[Com Port Configuration]\r\nComPort=0\r\n";

    // HOME points to the home folder above, and the working folder is work, which holds the decoy.
    Child cli({KAVLO_CLI, "--port", "COM3", "identify"}, folder_ / "cli.out", folder_ / "cli.err",
              {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (folder_ / "config").string()}, work);
    ASSERT_EQ(cli.Wait(std::chrono::seconds(30)), 0) << ReadText(folder_ / "cli.err");
    EXPECT_NE(ReadText(folder_ / "cli.err").find("Getting version information. SUCCESS."),
              std::string::npos)
        << ReadText(folder_ / "cli.err");
    // What it found, one line each, for the reader and for scripts.
    EXPECT_EQ(ReadText(folder_ / "cli.out"),
              "Version:          BRONTEL SIM V6.2    (SIM-0001)\n"
              "Connection type:  RS232\n"
              "Firmware:         v6.2 (62)\n"
              "User memory:      Blank\n");
}

// Without a terminal a question counts as Cancel; --yes answers OK.
TEST_F(DeviceCommandsE2eTest, CliEraseAsksAndYesAnswers) {
    SimulatedDevice device(folder_);
    ASSERT_TRUE(device.Ready()) << device.Errors();
    device.WriteIni(folder_ / "Kavlo.ini");
    const std::string ini = (folder_ / "Kavlo.ini").string();

    // Without --yes the question is taken as Cancel: exit 6, no "result" in the JSON, and nothing
    // erased.
    Child asked({KAVLO_CLI, "--ini", ini, "--json", "erase-user"}, folder_ / "asked.out",
                folder_ / "asked.err");
    ASSERT_EQ(asked.Wait(std::chrono::seconds(30)), 6) << ReadText(folder_ / "asked.err");
    auto cancelled = nlohmann::json::parse(ReadText(folder_ / "asked.out"));
    EXPECT_FALSE(cancelled.contains("result"));
    EXPECT_EQ(cancelled["log"].get<std::string>().find("Erasing"), std::string::npos);

    Child yes({KAVLO_CLI, "--ini", ini, "--yes", "--json", "erase-user"}, folder_ / "yes.out",
              folder_ / "yes.err");
    ASSERT_EQ(yes.Wait(std::chrono::seconds(30)), 0) << ReadText(folder_ / "yes.err");
    auto erased = nlohmann::json::parse(ReadText(folder_ / "yes.out"));
    EXPECT_EQ(erased["result"], 0);
    const std::string log = erased["log"];
    // The log must end with exactly these erase lines.
    EXPECT_EQ(log.substr(log.find("\r\nErasing")),
              "\r\nErasing Brontel USER content:\r\n...Erasing USER.\r\n...ERASE COMPLETE.");
}

TEST_F(DeviceCommandsE2eTest, CliSearchSavesWhereTheDeviceAnswered) {
    SimulatedDevice device(folder_);
    ASSERT_TRUE(device.Ready()) << device.Errors();
    // The file says COM3 at 19200, but only COM1 leads to the device. Search saves COM1 and the
    // baud the device answered at, and keeps the path.
    std::ofstream(folder_ / "Kavlo.ini")
        << "[Com Port Configuration]\r\nComPort=3\r\nBaudRate=19200\r\n[Port Paths]\r\nCOM1="
        << (folder_ / "tty").string() << "\r\n";
    Child cli({KAVLO_CLI, "--ini", (folder_ / "Kavlo.ini").string(), "--json", "search"},
              folder_ / "cli.out", folder_ / "cli.err");
    ASSERT_EQ(cli.Wait(std::chrono::seconds(60)), 0) << ReadText(folder_ / "cli.err");
    auto json = nlohmann::json::parse(ReadText(folder_ / "cli.out"));
    EXPECT_EQ(json["found"], true);
    EXPECT_EQ(json["comPort"], 1);
    common::ProfileFile ini((folder_ / "Kavlo.ini").string());
    EXPECT_EQ(ini.ReadInteger("Com Port Configuration", "ComPort", 0), 1);
    EXPECT_EQ(ini.ReadInteger("Com Port Configuration", "BaudRate", 0), 9600);
    EXPECT_EQ(ini.ReadString("Port Paths", "COM1", ""), (folder_ / "tty").string());
}

#ifdef KAVLO
TEST_F(DeviceCommandsE2eTest, KavloWithAFileDownloadsAndExits) {
    SimulatedDevice device(folder_);
    ASSERT_TRUE(device.Ready()) << ReadText(folder_ / "sim.err");
    const fs::path data = folder_ / "home" / "Documents" / "Quorvel" / "Padwright317";
    fs::create_directories(data);
    fs::create_directories(folder_ / "config");
    device.WriteIni(data / "Kavlo.ini");
    // The folder name has a space. The argument below also wraps the path in literal quotes, which
    // the program must strip to find the file.
    const fs::path file = folder_ / "My Keys" / "defs.hex";
    fs::create_directories(file.parent_path());
    const std::string expected = WriteHexFile(file, 240);
    // A window program keeps its runtime files there (or else in a folder it makes in TMPDIR).
    const fs::path runtime = folder_ / "runtime";
    fs::create_directories(runtime);
    // Owner-only access (0700) on the runtime folder.
    fs::permissions(runtime, fs::perms::owner_all);

    Child kavlo(
        {KAVLO, "\"" + file.string() + "\""}, folder_ / "kavlo.out", folder_ / "kavlo.err",
        {"HOME=" + (folder_ / "home").string(), "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
         "XDG_RUNTIME_DIR=" + runtime.string(), "QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(kavlo.Started());
    std::optional<int> status = kavlo.Wait(std::chrono::seconds(60));
    ASSERT_EQ(status, 0) << ReadText(folder_ / "kavlo.err");
    EXPECT_EQ(device.StopAndReadUserArea(), expected);
}
#endif

TEST_F(DeviceCommandsE2eTest, CliExitStatusWithoutDeviceAndOnUsageErrors) {
    // COM3 maps to a path that does not exist, so opening the port fails with exit 4 and errorKind
    // "port-missing".
    std::ofstream(folder_ / "Kavlo.ini")
        << "[Com Port Configuration]\r\nComPort=3\r\n[Port Paths]\r\nCOM3="
        << (folder_ / "absent").string() << "\r\n";
    WriteHexFile(folder_ / "defs.hex", 220);
    Child cli({KAVLO_CLI, "--ini", (folder_ / "Kavlo.ini").string(), "--json", "download",
               (folder_ / "defs.hex").string()},
              folder_ / "cli.out", folder_ / "cli.err");
    EXPECT_EQ(cli.Wait(std::chrono::seconds(30)), 4);
    auto json = nlohmann::json::parse(ReadText(folder_ / "cli.out"));
    EXPECT_EQ(json["errorKind"], "port-missing");
    // Nothing was sent, so "result" is null rather than a device code.
    EXPECT_EQ(json["result"], nullptr);  // nothing was sent
    EXPECT_EQ(json["file"], (folder_ / "defs.hex").string());
    EXPECT_NE(json["log"].get<std::string>().find("Can't open COM. Failed."), std::string::npos);
    EXPECT_EQ(json["error"], "Cannot open COM3 (" + (folder_ / "absent").string() +
                                 "): No such file or directory");

    // Files that cannot be read, or hold nothing to send, fail before the device is asked,
    // and say why; nothing is ever called a success.
    std::ofstream(folder_ / "firmware.hex") << ":10100000021040000000000000000000000000008E\r\n"
                                               ":00000001FF\r\n";
    // A folder with a .hex name gives EISDIR ("Is a directory") when it is read.
    fs::create_directories(folder_ / "folder.hex");
    // The reason quotes the offending line cut short, followed by "...".
    const struct {
        const char* name;
        const char* reason;
    } files[] = {
        {"missing.hex", "No such file or directory"},
        {"folder.hex", "Is a directory"},
        {"firmware.hex", "line 1 (:101000000210400...) is not a download file line"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = (folder_ / f.name).string();
        Child bad({KAVLO_CLI, "--ini", (folder_ / "Kavlo.ini").string(), "--yes", "download", path},
                  folder_ / "bad.out", folder_ / "bad.err");
        // Exit 3 before any device contact: no "Checking for Brontel" line, and no SUCCESS
        // anywhere.
        EXPECT_EQ(bad.Wait(std::chrono::seconds(30)), 3);
        const std::string err = ReadText(folder_ / "bad.err");
        EXPECT_NE(err.find("kavlo-cli: Cannot read \"" + path + "\": " + f.reason),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("SUCCESS"), std::string::npos) << err;
        EXPECT_EQ(err.find("Checking for Brontel"), std::string::npos) << err;
    }

    // Each bad option value ends with exit 2, and stderr starts with the given text.
    const struct {
        const char* option;
        const char* value;
        const char* message;
    } usages[] = {
        {"--baud", "1000", "kavlo-cli: --baud takes 1200,"},
        // A delay beyond the bounds made every pause vanish or last for days.
        {"--delay", "1001", "kavlo-cli: --delay takes 0 to 1000 ms\n"},
        {"--delay", "-1", "kavlo-cli: --delay takes 0 to 1000 ms\n"},
    };
    for (const auto& u : usages) {
        Child usage(
            {KAVLO_CLI, "--ini", (folder_ / "Kavlo.ini").string(), u.option, u.value, "identify"},
            folder_ / "usage.out", folder_ / "usage.err");
        EXPECT_EQ(usage.Wait(std::chrono::seconds(30)), 2) << u.option << " " << u.value;
        EXPECT_TRUE(ReadText(folder_ / "usage.err").starts_with(u.message))
            << ReadText(folder_ / "usage.err");
    }
    // Overrides are never saved.
    EXPECT_EQ(ReadText(folder_ / "Kavlo.ini").find("1000"), std::string::npos);
}

}  // namespace
