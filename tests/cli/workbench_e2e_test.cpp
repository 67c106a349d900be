// kavlo-cli's workbench commands against brontel-sim and the running system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;
using testsupport::ReadText;
using testsupport::RunProgram;

class WorkbenchE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("kavlo_workbench_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    nlohmann::json Json(const ProgramRun& run) {
        try {
            return nlohmann::json::parse(run.out);
        } catch (const nlohmann::json::exception&) {
            ADD_FAILURE() << "no JSON: " << run.out << run.err;
            return {};
        }
    }

    fs::path folder_;
};

TEST_F(WorkbenchE2eTest, PortsAllListsThePortPathsEntriesWithTheirState) {
    testsupport::SimulatedDevice device(BRONTEL_SIM, folder_);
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

    testsupport::SimulatedDevice device(BRONTEL_SIM, folder_);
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
