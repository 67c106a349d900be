// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/sim/sim_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "common/profile_file.h"
#include "sim/device_memory.h"

namespace testsupport {

namespace fs = std::filesystem;

SimProgram::SimProgram(const fs::path& folder, SimOptions options)
    : folder_(folder), control_(options.control) {
    // The state file is written before the program starts, so the device begins with this user
    // area.
    if (options.userImage) {
        sim::DeviceMemory memory;
        memory.SetUser(*options.userImage);
        memory.Save(StatePath());
    }
    std::vector<std::string> argv = {BRONTEL_SIM};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    // The link and state options follow the caller's options and the control pipe comes last.
    for (const std::string& a :
         {std::string("--link"), Tty(), std::string("--state"), StatePath()}) {
        argv.push_back(a);
    }
    if (control_) {
        argv.push_back("--control");
        argv.push_back(Control());
    }
    child_ = std::make_unique<Child>(argv, folder_ / "sim.out", folder_ / "sim.err");
    // Waits at most 250 × 20 ms = 5 s for the links. It stops early once they exist or when the
    // child has not started.
    for (int i = 0; i < 250 && !Ready() && child_->Started(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SimProgram::~SimProgram() {
    Stop();
}

bool SimProgram::Ready() const {
    return fs::exists(Tty()) && (!control_ || fs::exists(Control()));
}

std::string SimProgram::SlavePath() const {
    std::error_code ec;
    // A missing link gives an empty string instead of an exception.
    return fs::read_symlink(Tty(), ec).string();
}

void SimProgram::WriteIni(const fs::path& ini, int comPort) const {
    std::ofstream(ini) << "[Com Port Configuration]\r\nComPort=" << comPort
                       << "\r\nBaudRate=9600\r\n[Port Paths]\r\nCOM" << comPort << "=" << Tty()
                       << "\r\n";
}

bool SimProgram::Say(const std::string& line) const {
    // A non-blocking open of a pipe that nobody reads fails instead of hanging, which makes the
    // result false.
    const int fd = open(Control().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const std::string text = line + "\n";
    // A short write also counts as failure.
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

int SimProgram::Stop() {
    child_->Terminate();
    return Wait();
}

int SimProgram::Wait() {
    // The status is kept after the first wait, so a later Stop or the destructor returns the same
    // status without waiting again.
    if (!status_) {
        status_ = child_->Wait(std::chrono::seconds(10)).value_or(-1);
    }
    return *status_;
}

std::string SimProgram::StopAndReadUserArea() {
    Stop();
    common::ProfileFile state(StatePath());
    // Reads the memories the device saved on exit; an empty string when the key is missing.
    return state.ReadString("User", "Data", "");
}

}  // namespace testsupport
