// SPDX-License-Identifier: GPL-3.0-or-later
// kavlo-cli's commands run in this process: the port option, the station on the simulated
// keypad and the virtual clock, and the JSON a command prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/port_option.h"
#include "cli/program.h"
#include "cli/terminal_view.h"
#include "cli/unit_station.h"
#include "loader/link/port_inventory.h"
#include "tests/loader_app/loader_bench.h"
#include "tests/support/link_fakes/fake_device_tree.h"

namespace cli {
namespace {

TEST(PortOption, EachOptionIsReadOnceIntoTheRunsSettings) {
    struct Case {
        std::vector<std::string> port;  // --port, if given
        loader::PortTarget::Kind kind;
        std::string given;
    };
    const Case cases[] = {
        {{"COM3"}, loader::PortTarget::Kind::kComPort, "COM3"},
        {{"7"}, loader::PortTarget::Kind::kComPort, "COM7"},
        {{"/dev/ttyUSB1"}, loader::PortTarget::Kind::kPath, "/dev/ttyUSB1"},
        {{"auto"}, loader::PortTarget::Kind::kAuto, "auto"},
        {{"usb:16c0:0483:K1"}, loader::PortTarget::Kind::kUsb, "usb:16c0:0483:K1"},
    };
    for (const Case& c : cases) {
        CliOptions options;
        options.port = c.port.front();
        options.baud = 19200;
        options.delay = 20;
        const loader::RunSettings run = RunSettingsOption(options);
        ASSERT_TRUE(run.port) << c.given;
        EXPECT_EQ(run.port->kind, c.kind) << c.given;
        EXPECT_EQ(run.port->given, c.given);
        EXPECT_EQ(run.baudRate, 19200);
        EXPECT_EQ(run.downloadDelay->Ms(), 20);
        EXPECT_FALSE(run.hid);
    }
    EXPECT_FALSE(RunSettingsOption({}).port);

    // A wrong value names the option and what it takes.
    auto error = [](CliOptions options) {
        try {
            RunSettingsOption(options);
        } catch (const UsageError& e) {
            return e.message;
        }
        return std::string("no error");
    };
    CliOptions bad;
    bad.port = "COM0";
    EXPECT_EQ(error(bad).rfind("--port takes COMn", 0), 0u) << error(bad);
    bad.port = "usb:xyz";
    EXPECT_EQ(error(bad).rfind("--port usb:xyz: write usb:VID:PID", 0), 0u) << error(bad);
    bad = {};
    bad.baud = 14400;
    EXPECT_EQ(error(bad).rfind("--baud takes", 0), 0u);
    bad = {};
    bad.delay = 1001;
    EXPECT_EQ(error(bad).rfind("--delay takes", 0), 0u);
}

// The station on the simulated keypad: every form of port finds it and flashes it once,
// through the loader's own identify and download. The keypad is a USB CDC device of the
// fake device tree (16c0:0483, serial K00042, ttyACM0 with a by-id link).
TEST(StationInProcess, EveryFormOfPortFlashesTheKeypad) {
    const std::string byId = "/dev/serial/by-id/usb-Quorvel_Brontel_317_K00042-if00";
    struct Case {
        std::optional<std::string> port;  // --port; none: Kavlo.ini's COM3
        std::string given;                // portGiven of the unit's line
        std::string path;                 // where the keypad answers
    };
    const Case cases[] = {
        {std::nullopt, "COM3", byId},
        {"COM3", "COM3", byId},
        {byId, byId, byId},
        {"usb:16c0:0483:K00042", "usb:16c0:0483:K00042", byId},
        {"auto", "auto", "/dev/ttyACM0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        testsupport::FakeDeviceTree tree;
        tree.Workbench();
        loader::LoaderBench b;
        b.port.SetDevicePath(c.path);
        b.WriteIni("[Com Port Configuration]\r\nComPort=3\r\n[Port Paths]\r\nCOM3=" + byId +
                   "\r\n");
        b.fileToChoose = b.WriteHex("keys.hex", loader::LoaderBench::UserImageBytes(0));
        ASSERT_TRUE(b.Open());

        CliOptions options;
        options.port = c.port;
        b.commands.SetRunSettings(RunSettingsOption(options));
        b.commands.LoadPortSettings();
        const std::string log = b.Path("units.jsonl");
        const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        ASSERT_GE(logFd, 0);
        TerminalView terminal(ViewOptions{true, true});
        loader::RepeatSummary summary;
        {
            CliUnitStation station(b.commands, b.port, b.clock, terminal, options,
                                   b.state.Settings.Port, {"keys.hex", "", "", c.given}, logFd,
                                   loader::PortInventory(tree.Root()));
            loader::RepeatOptions run;
            run.count = 1;
            summary = loader::RepeatDownload(station, b.clock).Run(run);
        }
        ::close(logFd);
        EXPECT_EQ(summary.passed, 1);
        std::ifstream in(log);
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        const nlohmann::json unit = nlohmann::json::parse(line);
        EXPECT_EQ(unit["portGiven"], c.given);
        EXPECT_EQ(unit["port"], c.path);
        EXPECT_EQ(unit["verdict"], "PASS");
        EXPECT_EQ(b.device.LastImage(), loader::LoaderBench::UserImageBytes(0));
    }
}

// The whole program in this process: its JSON on stdout and its exit status.
TEST(ProgramInProcess, PrintsOneJsonObjectAndExitsByTheOutcome) {
    testsupport::TempFolder folder;
    const std::string hex = (folder.Path() / "keys.hex").string();
    std::ofstream(hex, std::ios::binary) << "\"40\"\r\n\"01\"\r\n";
    auto run = [](std::vector<std::string> args, std::string& out) {
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        std::ostringstream captured;
        std::streambuf* const old = std::cout.rdbuf(captured.rdbuf());
        const int status = RunProgram(static_cast<int>(argv.size()), argv.data());
        std::cout.rdbuf(old);
        out = captured.str();
        return status;
    };
    std::string out;
    EXPECT_EQ(run({"kavlo-cli", "--json", "read", hex}, out), kExitOk);
    const nlohmann::json json = nlohmann::json::parse(out);
    EXPECT_EQ(json["image"], "4001");
    EXPECT_EQ(json["result"], 0);

    EXPECT_EQ(run({"kavlo-cli", "--port", "COM0", "identify"}, out), kExitUsage);
    EXPECT_EQ(run({"kavlo-cli", "--json", "read", hex + ".missing.hex"}, out), kExitFailed);
    EXPECT_FALSE(nlohmann::json::parse(out)["ok"]);
}

}  // namespace
}  // namespace cli
