// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/device_config.h"
#include "sim/device_memory.h"
#include "sim/fault_plan.h"
#include "sim/user_image_stream.h"

namespace sim {

// The device's side of the serial command protocol, free of any line or clock: bytes go
// in, reply chunks come out. A front (in-process port, pseudo-terminal) carries the chunks
// at the line rate of Baud().
class DeviceModel {
public:
    // Sent for a command the device refuses (bad guard, bad block, no bootloader).
    static constexpr uint8_t kRefusal = '?';
    static constexpr int kBlockBufferSize = 1024;

    struct Chunk {
        std::vector<uint8_t> bytes;
        int pauseBeforeMs = 0;  // line silence before the first byte
    };

    explicit DeviceModel(DeviceConfig config = {}, FaultPlan faults = {});

    // One byte arriving at the device at time nowMs (any monotonic millisecond clock).
    void Receive(uint8_t byte, int64_t nowMs);
    // The host opened the line (and purged it) at this speed. A speed-change answer waits
    // for this at the new speed.
    void LineOpened(int baud);
    // Reply chunks produced since the last call, in order.
    std::vector<Chunk> TakeOutput();
    // The user pressed key (0-23) on level (0 = Level 1, 1 = Level 2): the keypad types that
    // macro of its user image (see PlayKey). False with error when it cannot: in the
    // bootloader, during a download, or when the image holds no such key.
    bool PressKey(int key, int level, std::string& error);

    // Line speed in force: the configured speed, or the one the speed change set.
    int Baud() const { return baud_; }
    // A hang-up fault fired: the device has dropped off the line for good.
    bool HungUp() const { return hungUp_; }
    // Unplugged: without power the device hears nothing and says nothing. Plugging it in
    // again powers it on: the memories stay, everything under way is forgotten.
    void Unplug();
    void PlugIn();
    bool PluggedIn() const { return pluggedIn_; }

    DeviceMemory& Memory() { return memory_; }
    const DeviceMemory& Memory() const { return memory_; }
    const DeviceConfig& Config() const { return config_; }
    DeviceConfig& Config() { return config_; }

    bool InBootloader() const { return bootloader_; }
    bool EchoMode() const { return echo_; }
    int Restarts() const { return restarts_; }
    // Argument of the last B command, -1 when none since power-on.
    int LastB() const { return lastB_; }
    // Every status text shown since power-on (without the 40 43), in order.
    const std::vector<std::string>& DisplayTexts() const { return display_; }
    // Bytes received outside any command (the ROM download's section marks).
    int StrayBytes() const { return strayBytes_; }
    // How many commands with this code were received since power-on.
    int CommandCount(uint8_t code) const;
    // The bytes received in echo mode during the last transfer (the image as it arrived).
    const std::vector<uint8_t>& LastImage() const { return stream_.Image(); }

    uint8_t ConnectionLetter() const;
    int StatusFlags() const;

private:
    enum class Parse { kIdle, kCode, kArgs, kData, kText };

    void ReceiveEcho(uint8_t byte);
    void ReceiveCommandByte(uint8_t byte);
    void BeginCommand(uint8_t code);
    void Execute();
    void FinishText();
    void Restart();
    // What a restart and a power-on both forget.
    void ResetRunState();
    void Reply(std::vector<uint8_t> bytes);
    void Reply(uint8_t byte) { Reply(std::vector<uint8_t>{byte}); }
    // Applies the fault planned for the current command (or echo byte) to a reply.
    void Emit(std::vector<uint8_t> bytes, const Fault* fault);
    void EndEcho();

    DeviceConfig config_;
    FaultPlan faults_;
    DeviceMemory memory_;
    std::vector<Chunk> output_;

    int baud_;
    bool hungUp_ = false;
    bool pluggedIn_ = true;
    bool bootloader_ = false;
    bool echo_ = false;
    int echoBytes_ = 0;
    UserImageStream stream_;
    int restarts_ = 0;
    int lastB_ = -1;
    int strayBytes_ = 0;
    std::vector<std::string> display_;
    std::map<uint8_t, int> commandCounts_;

    Parse parse_ = Parse::kIdle;
    uint8_t code_ = 0;
    std::vector<uint8_t> args_;
    size_t argsNeeded_ = 0;
    size_t dataNeeded_ = 0;
    std::string text_;
    const Fault* fault_ = nullptr;  // fault of the command being executed
    int64_t lastByteMs_ = 0;

    std::array<uint8_t, kBlockBufferSize> blockBuffer_;
    int blockCount_ = 0;
    std::vector<uint8_t> scannerBuffer_;
    bool speedReplyPending_ = false;
    std::vector<Chunk> speedReply_;
};

}  // namespace sim
