/*
 * Sets up a temporary folder in which the brontel-sim program runs on a terminal path inside the
 * folder, seeded with a given user image. It also writes a Kavlo.ini that maps COM3 to that
 * terminal and COM4 to a path that does not exist. The constructor saves the memory state and
 * starts the simulator as a child process. It then waits up to five seconds for the tty and
 * control paths to appear, and writes the ini afterwards whether or not they did; Ready() tells
 * which. Press() sends commands through the control path while the simulator runs, and the
 * destructor stops it. WaitFor polls any condition while Qt events keep being handled.
 */
#pragma once

// A folder with brontel-sim on a pseudo-terminal (reachable as COM3 of the folder's
// Kavlo.ini), holding a given user image, with its control pipe to press keys.
#include <fcntl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>

#include "sim/device_memory.h"
#include "tests/support/child_process.h"

namespace companions::test {

namespace fs = std::filesystem;

class SimFolder {
public:
    // root_ can be built from dir_ in the initialiser list only because dir_ is declared before
    // root_, and members are built in declaration order.
    explicit SimFolder(const std::vector<uint8_t>& userImage, const std::string& letter = "R")
        : root_(dir_.path().toStdString()) {
        sim::DeviceMemory memory;
        memory.SetUser(userImage);
        memory.Save((root_ / "state.ini").string());
        sim_ = std::make_unique<testsupport::Child>(
            std::vector<std::string>{BRONTEL_SIM_PATH, "--letter", letter, "--link", Tty(),
                                     "--control", Control(), "--state",
                                     (root_ / "state.ini").string()},
            root_ / "sim.out", root_ / "sim.err");
        QElapsedTimer t;
        t.start();
        while ((!fs::exists(Tty()) || !fs::exists(Control())) && t.elapsed() < 5000) {
            QTest::qWait(20);
        }
        // The ini is written even when the wait above timed out; its lines end in CRLF.
        std::ofstream(Ini()) << "[Com Port Configuration]\r\nComPort=3\r\nBaudRate=9600\r\n"
                                "[Port Paths]\r\nCOM3="
                             << Tty() << "\r\nCOM4=" << (root_ / "absent").string() << "\r\n";
    }
    ~SimFolder() {
        sim_->Terminate();
        sim_->Wait(std::chrono::seconds(5));
    }
    bool Ready() const { return fs::exists(Tty()) && fs::exists(Control()); }
    std::string Tty() const { return (root_ / "tty").string(); }
    std::string Control() const { return (root_ / "control").string(); }
    std::string Ini() const { return (root_ / "Kavlo.ini").string(); }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    std::string SimErrors() const { return testsupport::ReadText(root_ / "sim.err"); }

    // Tells the simulated keypad that key (1-24) was pressed on level (1 or 2).
    bool Press(int key, int level) const {
        const std::string line =
            "press " + std::to_string(key) + " " + std::to_string(level) + "\n";
        // The path is opened afresh for each press, and O_NONBLOCK keeps open from blocking the
        // test; a failed open or a short write both give false.
        int fd = open(Control().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        close(fd);
        return ok;
    }

private:
    QTemporaryDir dir_;
    fs::path root_;
    std::unique_ptr<testsupport::Child> sim_;
};

// Waits (handling events) until done() or the time is up.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QTest::qWait(10);
    }
    // done() is evaluated once more after the loop, so a condition met during the last wait still
    // counts as success.
    return done();
}

}  // namespace companions::test
