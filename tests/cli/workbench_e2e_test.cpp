// SPDX-License-Identifier: GPL-3.0-or-later
// kavlo-cli's workbench commands against brontel-sim and the running system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/sim_program.h"
#include "tests/support/user_images.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;
using testsupport::ReadText;
using testsupport::RunProgram;

class WorkbenchE2eTest : public ::testing::Test {
protected:
    nlohmann::json Json(const ProgramRun& run) {
        try {
            return nlohmann::json::parse(run.out);
        } catch (const nlohmann::json::exception&) {
            ADD_FAILURE() << "no JSON: " << run.out << run.err;
            return {};
        }
    }

    testsupport::TempFolder temp_;
    fs::path folder_ = temp_.Path();
};

TEST_F(WorkbenchE2eTest, PortsAllListsThePortPathsEntriesWithTheirState) {
    testsupport::SimProgram device(folder_);
    ASSERT_TRUE(device.Ready()) << device.Errors();
    const fs::path ini = folder_ / "Kavlo.ini";
    device.WriteIni(ini);
    std::ofstream(ini, std::ios::app) << "COM9=" << (folder_ / "gone").string() << "\r\n";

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
    EXPECT_EQ(entry(json, folder_ / "tty")["comPorts"], nlohmann::json::array({3}));
    EXPECT_EQ(entry(json, folder_ / "tty")["state"], "free");
    EXPECT_EQ(entry(json, folder_ / "gone")["state"], "missing");

    // Held by another program: busy.
    int fd = ::open((folder_ / "tty").c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    run = RunProgram({KAVLO_CLI, "--ini", ini.string(), "--json", "ports", "--all"}, folder_);
    EXPECT_EQ(entry(Json(run), folder_ / "tty")["state"], "busy");
    ::close(fd);

    run = RunProgram({KAVLO_CLI, "--ini", ini.string(), "ports", "--all"}, folder_);
    EXPECT_NE(run.out.find("  " + (folder_ / "tty").string() +
                           "  COM3  free  (set in [Port Paths] of Kavlo.ini)\n"),
              std::string::npos)
        << run.out;
}

TEST_F(WorkbenchE2eTest, DoctorFindsAFreshHomeWantingAndPassesOnceSetUp) {
    const fs::path home = folder_ / "home";
    fs::create_directories(home);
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
    auto check = [](const nlohmann::json& json, const std::string& name) {
        for (const auto& c : json["checks"]) {
            if (c["check"] == name) {
                return c;
            }
        }
        ADD_FAILURE() << "no check " << name;
        return nlohmann::json{};
    };

    ProgramRun run = doctor();
    EXPECT_EQ(run.exitCode, 1) << run.err;
    nlohmann::json json = Json(run);
    EXPECT_FALSE(json["ok"]);
    const fs::path data = home / "Documents" / "Quorvel" / "Padwright317";
    EXPECT_EQ(check(json, "data folder")["fix"],
              "mkdir -p " + data.string() + " (or start padwright317 once, which makes it)");
    EXPECT_FALSE(check(json, "Kavlo.ini")["ok"]);

    testsupport::SimProgram device(folder_);
    ASSERT_TRUE(device.Ready()) << device.Errors();
    fs::create_directories(data);
    device.WriteIni(data / "Kavlo.ini");
    json = Json(doctor());
    EXPECT_TRUE(check(json, "data folder")["ok"]);
    EXPECT_TRUE(check(json, "Kavlo.ini")["ok"]);
    EXPECT_TRUE(check(json, "COM port")["ok"]) << check(json, "COM port");
    EXPECT_EQ(check(json, "COM port")["text"],
              "the loader's port COM3 = " + (folder_ / "tty").string() + " opens");
}

}  // namespace

namespace {

// A small whole user image the keypad takes without a question.
void WriteHexFile(const fs::path& path, int n) {
    std::ofstream(path, std::ios::binary)
        << testsupport::HexFileText(testsupport::WholeUserImage(n));
}

std::vector<nlohmann::json> JsonLines(const fs::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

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

}  // namespace

// The keypad is flashed, stays plugged in and is not flashed again; unplugged and plugged
// in, it counts as the next unit.
TEST_F(WorkbenchE2eTest, RepeatFlashesEachKeypadOnceAndWaitsForTheUnplug) {
    testsupport::SimProgram sim(folder_, testsupport::SimOptions().WithControl());
    ASSERT_TRUE(sim.Ready()) << sim.Errors();
    const fs::path tty = sim.Tty();
    auto say = [&](const char* command) { std::ofstream(sim.Control()) << command << "\n"; };
    const fs::path ini = folder_ / "Kavlo.ini", log = folder_ / "units.jsonl";
    std::ofstream(ini) << "[Com Port Configuration]\r\nComPort=3\r\n[Port Paths]\r\nCOM3="
                       << tty.string() << "\r\n";
    WriteHexFile(folder_ / "defs.hex", 220);

    testsupport::Child cli(
        {KAVLO_CLI, "--ini", ini.string(), "download", (folder_ / "defs.hex").string(), "--repeat",
         "--count", "2", "--log", log.string()},
        folder_ / "cli.out", folder_ / "cli.err");
    ASSERT_TRUE(AwaitLines(log, 1, std::chrono::seconds(60))) << ReadText(folder_ / "cli.err");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(JsonLines(log).size(), 1u) << "flashed again while still plugged in";
    say("unplug");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    say("plug");
    const auto exitCode = cli.Wait(std::chrono::seconds(60));
    const std::string err = ReadText(folder_ / "cli.err");
    ASSERT_EQ(exitCode, 0) << err;

    const std::vector<nlohmann::json> units = JsonLines(log);
    ASSERT_EQ(units.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(units[i]["unit"], i + 1);
        EXPECT_EQ(units[i]["port"], tty.string());
        EXPECT_EQ(units[i]["result"], 0);
        EXPECT_EQ(units[i]["versionText"], "BRONTEL SIM V6.2");
        EXPECT_GT(units[i]["durationMs"].get<int>(), 0);
        EXPECT_GT(units[i]["expectedMs"].get<int>(), 0);
        EXPECT_FALSE(units[i]["time"].get<std::string>().empty());
    }
    EXPECT_NE(err.find("\aKeypad 1: done, unplug"), std::string::npos) << err;
    EXPECT_NE(err.find("2 keypads: 2 passed, 0 failed."), std::string::npos) << err;
}
