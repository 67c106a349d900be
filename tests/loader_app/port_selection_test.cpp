// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/port_selection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>

#include "sim/device_model.h"
#include "sim/simulated_port.h"
#include "tests/support/link_fakes/fake_device_tree.h"

namespace loader {
namespace {

// Vendor and product are hex of up to four digits, and "usb" matches in either case. A short
// product such as 483 reads as 0x0483, and everything after the third colon, colons included, is
// the serial.
TEST(PortSelection, ReadsUsbSpecs) {
    struct Case {
        const char* text;
        bool ok;
        uint16_t vid, pid;
        std::optional<std::string> serial;
    };
    // Rejected are a missing or empty product, an empty serial after a trailing colon, non-hex
    // digits, five hex digits, and text without the usb prefix.
    const Case cases[] = {
        {"usb:16c0:0483", true, 0x16C0, 0x0483, std::nullopt},
        {"USB:16C0:483:K00042", true, 0x16C0, 0x0483, "K00042"},
        {"usb:0403:6001:A:B", true, 0x0403, 0x6001, "A:B"},
        {"usb:16c0", false, 0, 0, std::nullopt},
        {"usb:16c0:", false, 0, 0, std::nullopt},
        {"usb:16c0:0483:", false, 0, 0, std::nullopt},
        {"usb:xyz:0483", false, 0, 0, std::nullopt},
        {"usb:12345:0001", false, 0, 0, std::nullopt},
        {"COM3", false, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto spec = ParseUsbPortSpec(c.text);
        ASSERT_EQ(spec.has_value(), c.ok) << c.text;
        if (spec) {
            EXPECT_EQ(spec->vendorId, c.vid) << c.text;
            EXPECT_EQ(spec->productId, c.pid) << c.text;
            EXPECT_EQ(spec->serial, c.serial) << c.text;
        }
    }
}

TEST(PortSelection, FindsTheSerialDeviceByItsUsbIdentity) {
    testsupport::FakeDeviceTree tree;
    tree.Workbench();
    PortInventory inventory(tree.Root());
    // Parses a spec and looks it up in an inventory of the fake tree; the tests only pass texts
    // known to parse.
    auto find = [&](const char* text) { return FindUsbPort(inventory, *ParseUsbPortSpec(text)); };

    // Where a by-id link exists, the pick is that link rather than the tty node.
    EXPECT_EQ(find("usb:0403:6001").path,
              "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0");
    EXPECT_EQ(find("usb:16c0:0483:K00042").path,
              "/dev/serial/by-id/usb-Quorvel_Brontel_317_K00042-if00");
    EXPECT_EQ(find("usb:16c0:0483:K1").error, "no serial device is usb:16c0:0483:K1");
    // usb:16c0:0606 names a device with no serial interface, so no serial pick is found.
    EXPECT_EQ(find("usb:16c0:0606").error, "no serial device is usb:16c0:0606");  // HID only

    // A second adapter of the same kind, without a by-id link: the serial number tells.
    const std::string dir =
        tree.UsbDevice("1-5", "0403", "6001", {{"product", "FT232R USB UART"}, {"serial", "B77"}});
    tree.Tty("ttyUSB1", dir + "/1-5:1.0/ttyUSB1", "ftdi_sio");
    // Two serial devices now match, so nothing is picked. The error lists each device with its
    // product and serial and shows the serial form to use.
    const PortPick both = find("usb:0403:6001");
    EXPECT_FALSE(both.Found());
    EXPECT_NE(both.error.find("several serial devices are usb:0403:6001: /dev/ttyUSB0 ("),
              std::string::npos)
        << both.error;
    EXPECT_NE(both.error.find("/dev/ttyUSB1 (FT232R USB UART, serial B77"), std::string::npos);
    EXPECT_NE(both.error.find("usb:VID:PID:SERIAL"), std::string::npos);
    // Adding the serial narrows the match to one device; having no by-id link, it is picked by its
    // tty node.
    EXPECT_EQ(find("usb:0403:6001:B77").path, "/dev/ttyUSB1");
}

TEST(PortSelection, CandidatesAreTheDevicesAndThePortPathsEachOnce) {
    testsupport::FakeDeviceTree tree;
    tree.Workbench();
    PortSettings settings;
    // COM3 points outside the tree, COM5 at the by-id link of ttyUSB0, and COM6 at /dev/ttyS0.
    settings.PortPaths = {{3, "/tmp/sim/tty"},
                          {5, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0"},
                          {6, "/dev/ttyS0"}};
    // /dev/ttyS0 appears once, the by-id path for COM5 adds no entry beside /dev/ttyUSB0, and the
    // path outside the tree is kept.
    EXPECT_EQ(
        CandidatePorts(PortInventory(tree.Root()), settings),
        (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0", "/tmp/sim/tty"}));
}

// Several simulated lines, each at its own path; a path without one does not exist.
class Lines : public SerialPort {
public:
    explicit Lines(common::VirtualClock& clock) : clock_(clock) {}
    // Each path gets its own DeviceModel and SimulatedPort, all driven by the shared clock.
    sim::DeviceModel& Add(const std::string& path, bool answers) {
        auto& line = lines_[path];
        line.device = std::make_unique<sim::DeviceModel>();
        line.port = std::make_unique<sim::SimulatedPort>(clock_, *line.device);
        line.port->SetAdapter(true);  // a silent line still opens
        // A non-answering line has its device unplugged, while its port still opens.
        if (!answers) {
            line.device->Unplug();
        }
        return *line.device;
    }
    // An unknown path fails with ENOENT. A known path becomes the open line, whatever its own Open
    // then returns.
    OpenResult Open(const std::string& path, const LineSettings& settings) override {
        auto it = lines_.find(path);
        if (it == lines_.end()) {
            error_ = ENOENT;
            return OpenResult::kCannotOpen;
        }
        open_ = it->second.port.get();
        return open_->Open(path, settings);
    }
    // Reports open only when a line was picked and that line's port is itself open.
    bool IsOpen() const override { return open_ != nullptr && open_->IsOpen(); }
    void Close() override {
        if (open_ != nullptr) {
            open_->Close();
            open_ = nullptr;
        }
    }
    // Sets error_ to ENOENT for an unknown path and to 0 for a known one, then asks that line's
    // port.
    bool Probe(const std::string& path) override {
        auto it = lines_.find(path);
        error_ = it == lines_.end() ? ENOENT : 0;
        return it != lines_.end() && it->second.port->Probe(path);
    }
    int LastOpenError() const override { return error_; }
    // These calls forward to the open line and need a successful pick by Open first.
    int Read(uint8_t* buffer, int count) override { return open_->Read(buffer, count); }
    void Write(const uint8_t* data, int count) override { open_->Write(data, count); }
    void Purge() override { open_->Purge(); }
    void Flush() override { open_->Flush(); }

private:
    struct Line {
        std::unique_ptr<sim::DeviceModel> device;
        std::unique_ptr<sim::SimulatedPort> port;
    };
    common::VirtualClock& clock_;
    std::map<std::string, Line> lines_;
    // The line picked by the last Open; Close resets it to null.
    sim::SimulatedPort* open_ = nullptr;
    int error_ = 0;
};

// Every case shares the same three candidates and differs only in which of them have lines and
// whether a keypad answers there.
TEST(PortSelection, AutoPicksTheOnePortWhereAKeypadAnswers) {
    const std::vector<std::string> candidates = {"/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyUSB0"};
    struct Case {
        const char* what;
        std::map<std::string, bool> lines;  // path -> a keypad answers there
        std::string path, error;
    };
    // Candidates without a line fail to open. "no port" means none of the three opens; "none"
    // means one opened but nothing answered.
    const Case cases[] = {
        {"one", {{"/dev/ttyS0", false}, {"/dev/ttyACM0", true}}, "/dev/ttyACM0", ""},
        {"none", {{"/dev/ttyS0", false}}, "", "no keypad answered on /dev/ttyS0"},
        {"no port", {}, "", "no serial port opens"},
        {"two",
         {{"/dev/ttyACM0", true}, {"/dev/ttyUSB0", true}},
         "",
         "keypads answered on several ports: /dev/ttyACM0, /dev/ttyUSB0; name one with --port"},
    };
    for (const Case& c : cases) {
        common::VirtualClock clock;
        Lines lines(clock);
        for (const auto& [path, answers] : c.lines) {
            lines.Add(path, answers);
        }
        PortSettings settings;
        const PortPick pick = FindAnsweringPort(candidates, settings, lines, clock);
        EXPECT_EQ(pick.path, c.path) << c.what;
        EXPECT_EQ(pick.error, c.error) << c.what;
        // Whatever it picked, the search must leave no line open.
        EXPECT_FALSE(lines.IsOpen()) << c.what;
    }
}

}  // namespace
}  // namespace loader
