// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "common/clock.h"
#include "wire/serial_port.h"

namespace testsupport {

// Serial device nodes by path: absent, present but not permitted, present and silent, or
// present with a device that answers the connection query. Reads on the virtual clock wait
// out their time-out when nothing is queued.
class FakeSerialPorts : public loader::SerialPort {
public:
    struct Node {
        int openError = 0;             // errno of an open, 0 when it opens
        uint8_t connectionLetter = 0;  // 0: nothing answers
    };
    struct Opened {
        std::string path;
        loader::LineSettings settings;
    };

    explicit FakeSerialPorts(common::VirtualClock& clock) : clock_(clock) {}

    std::map<std::string, Node> nodes;
    std::vector<std::string> probed;
    std::vector<Opened> opened;

    OpenResult Open(const std::string& path, const loader::LineSettings& settings) override {
        if (!Opens(path)) {
            return OpenResult::kCannotOpen;
        }
        open_ = &nodes[path];
        opened.push_back({path, settings});
        return OpenResult::kOpened;
    }
    bool IsOpen() const override { return open_ != nullptr; }
    void Close() override {
        open_ = nullptr;
        replies_.clear();
    }
    bool Probe(const std::string& path) override {
        probed.push_back(path);
        return Opens(path);
    }
    int LastOpenError() const override { return lastError_; }

    int Read(uint8_t* buffer, int count) override {
        int got = 0;
        while (got < count && !replies_.empty()) {
            buffer[got++] = replies_.front();
            replies_.pop_front();
        }
        if (got < count) {
            clock_.Advance(10 * count);
        }
        return got;
    }
    void Write(const uint8_t* data, int count) override {
        // Commands arrive a byte at a time; only the connection query gets an answer.
        for (int i = 0; i < count; ++i) {
            if (last_ == 0x40 && data[i] == 0x05 && open_->connectionLetter != 0) {
                replies_.push_back(open_->connectionLetter);
            }
            last_ = data[i];
        }
    }
    void Purge() override { replies_.clear(); }
    void Flush() override {}

private:
    bool Opens(const std::string& path) {
        const auto it = nodes.find(path);
        lastError_ = it == nodes.end() ? ENOENT : it->second.openError;
        return lastError_ == 0;
    }

    common::VirtualClock& clock_;
    Node* open_ = nullptr;
    std::deque<uint8_t> replies_;
    uint8_t last_ = 0;
    int lastError_ = 0;
};

}  // namespace testsupport
