// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test support: brontel-sim started as the end-to-end tests start it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/base/child_process.h"

namespace testsupport {

struct SimOptions {
    // Options of the program besides those below.
    std::vector<std::string> args = {"--letter", "R"};
    // A control pipe at folder/control, for Say.
    bool control = false;
    // The memories to start with; none: an empty device.
    std::optional<std::vector<uint8_t>> userImage;

    SimOptions& Args(std::vector<std::string> options) {
        args = std::move(options);
        return *this;
    }
    SimOptions& WithControl() {
        control = true;
        return *this;
    }
    SimOptions& Holding(std::vector<uint8_t> image) {
        userImage = std::move(image);
        return *this;
    }
};

// brontel-sim on a pseudo-terminal linked at folder/tty, keeping its memories in
// folder/state.ini and its output in folder/sim.out and sim.err. The constructor waits until
// the link (and the control pipe) is there; the device is stopped at the end.
class SimProgram {
public:
    explicit SimProgram(const std::filesystem::path& folder, SimOptions options = {});
    ~SimProgram();
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    bool Ready() const;
    std::string Tty() const { return (folder_ / "tty").string(); }
    // The pseudo-terminal the link points at.
    std::string SlavePath() const;
    std::string Control() const { return (folder_ / "control").string(); }
    std::string StatePath() const { return (folder_ / "state.ini").string(); }
    std::string Errors() const { return ReadText(folder_ / "sim.err"); }

    // A Kavlo.ini that reaches the device as COM comPort at 9600 baud, through "Port Paths".
    void WriteIni(const std::filesystem::path& ini, int comPort = 3) const;
    // One line to the control pipe ("press 1 1", "unplug"); false when nobody reads it.
    bool Say(const std::string& line) const;
    // Presses key (1-24) on level (1 or 2) of the keypad, through the control pipe.
    bool Press(int key, int level) const {
        return Say("press " + std::to_string(key) + " " + std::to_string(level));
    }
    void Signal(int signal) { child_->Send(signal); }

    // Asks the device to end (it saves its memories) and waits: its exit status, -1 when it
    // did not end in time.
    int Stop();
    // Waits until the device ends by itself.
    int Wait();
    // Stops the device and returns the user area it saved, as upper-case hex.
    std::string StopAndReadUserArea();

private:
    std::filesystem::path folder_;
    bool control_;
    std::unique_ptr<Child> child_;
    std::optional<int> status_;
};

// A temporary folder with brontel-sim in it and a Kavlo.ini there that reaches it as COM3.
class SimFolder : public TempFolder {
public:
    explicit SimFolder(SimOptions options = {}) : sim(Path(), std::move(options)) {
        sim.WriteIni(Ini());
    }
    std::string Ini() const { return File("Kavlo.ini"); }

    SimProgram sim;
};

}  // namespace testsupport
