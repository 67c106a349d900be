// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/device_model.h"

#include <algorithm>
#include <cstdio>

#include "sim/key_press.h"
#include "wire/device_commands.h"

namespace sim {

namespace cmd = wire::cmd;

namespace {

// Line speeds by the code of the speed-change command (the keypad's baud rate codes).
constexpr std::array<int, 9> kBaudByCode = {1200,  2400,  4800,   9600, 19200,
                                            38400, 57600, 115200, 31250};
constexpr int kVersionTextSize = 16;
constexpr int kInfoTextMax = 32;
constexpr int kSuffixTextSize = 8;
constexpr int kUserHighFirmware = 0x60;
constexpr int kStatusUserBlank = 0x04;
constexpr int kStatusRomBlank = 0x10;

// Argument bytes after the command code; the two load commands add their data.
size_t ArgumentCount(uint8_t code) {
    switch (code) {
        case cmd::kEnterBootloader:
        case cmd::kEraseAll:
        case cmd::kLoadBuffer:
        case cmd::kScannerData:
            return 2;
        case cmd::kSpeed:
        case cmd::kReadBack:
        case cmd::kEraseBlock:
        case cmd::kProgramBlock:
        case cmd::kConfirmBlock:
        case cmd::kEraseUser:
        case cmd::kB:
        case cmd::kEcho:
        case 0x50:  // display attribute inside the ROM banner
            return 1;
        default:
            return 0;
    }
}

// Cuts the text to size, then pads it to exactly size bytes. For example, "AB" with size 8 and pad
// ' ' gives 'A', 'B' and six spaces.
std::vector<uint8_t> FixedText(const std::string& text, size_t size, char pad) {
    std::vector<uint8_t> bytes(text.begin(), text.begin() + std::min(text.size(), size));
    bytes.resize(size, static_cast<uint8_t>(pad));
    return bytes;
}

}  // namespace

DeviceModel::DeviceModel(DeviceConfig config, FaultPlan faults)
    : config_(std::move(config)),
      faults_(std::move(faults)),
      baud_(config_.baudRate),
      bootloader_(config_.startInBootloader) {
    // A read-back before any load therefore returns blank 0xFF bytes.
    blockBuffer_.fill(0xFF);
}

// Swapping hands over every pending chunk and leaves the queue empty for the next replies.
std::vector<DeviceModel::Chunk> DeviceModel::TakeOutput() {
    std::vector<Chunk> taken;
    taken.swap(output_);
    return taken;
}

bool DeviceModel::PressKey(int key, int level, std::string& error) {
    if (bootloader_) {
        error = "the keypad is in its bootloader";
        return false;
    }
    if (echo_) {
        error = "a download is under way";
        return false;
    }
    KeyPressOutput typed = PlayKey(memory_.User(), key, level);
    if (!typed.ok) {
        error = typed.error;
        return false;
    }
    // Each typed byte becomes its own chunk, so the front keeps the pause the macro asks for
    // before that byte.
    for (const TypedByte& t : typed.bytes) {
        output_.push_back({{t.byte}, t.pauseBeforeMs});
    }
    return true;
}

int DeviceModel::CommandCount(uint8_t code) const {
    // Uses find rather than the map's index operator, so asking about an unseen code adds no entry
    // and gives 0.
    auto it = commandCounts_.find(code);
    return it == commandCounts_.end() ? 0 : it->second;
}

uint8_t DeviceModel::ConnectionLetter() const {
    auto letter = static_cast<uint8_t>(config_.letter);
    // From kUserHighFirmware on, unless exactLetter is set, the letter's case reports the user
    // area. A blank area gives upper case and a filled one gives lower case, so a configured 'k'
    // answers 'K' while the area is blank. Non-letters pass unchanged.
    if (config_.exactLetter || config_.firmwareVersion < kUserHighFirmware) {
        return letter;
    }
    bool alpha = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!alpha) {
        return letter;
    }
    return memory_.UserBlank() ? (letter & ~0x20) : (letter | 0x20);
}

int DeviceModel::StatusFlags() const {
    // A configured value replaces the computed flags entirely.
    if (config_.statusFlags) {
        return *config_.statusFlags;
    }
    int flags = 0;
    if (memory_.UserBlank()) {
        flags |= kStatusUserBlank;
    }
    // The ROM settings live in the two blocks the ROM erase clears.
    int first = config_.firmwareVersion >= kUserHighFirmware ? 0x71 : 0x33;
    if (memory_.BlockBlank(first) && memory_.BlockBlank(first + 1)) {
        flags |= kStatusRomBlank;
    }
    return flags;
}

void DeviceModel::Unplug() {
    pluggedIn_ = false;
    // Replies not yet taken are lost with the power.
    output_.clear();
}

void DeviceModel::PlugIn() {
    // Plugging in an already powered device must not reset a session in progress.
    if (pluggedIn_) {
        return;
    }
    pluggedIn_ = true;
    ResetRunState();
    bootloader_ = config_.startInBootloader;
    echoBytes_ = 0;
    parse_ = Parse::kIdle;
    args_.clear();
    text_.clear();
    fault_ = nullptr;
}

void DeviceModel::Receive(uint8_t byte, int64_t nowMs) {
    if (hungUp_ || !pluggedIn_) {
        return;
    }
    // A gap longer than abandonMs between bytes abandons whatever was under way. An echo download
    // ends, a status text is shown as received so far, and a partial command is dropped. The byte
    // that arrives after the gap is then handled from that clean state.
    bool stalled = config_.abandonMs > 0 && nowMs - lastByteMs_ > config_.abandonMs;
    lastByteMs_ = nowMs;
    if (stalled) {
        if (echo_) {
            EndEcho();
        } else if (parse_ == Parse::kText) {
            FinishText();
        } else {
            parse_ = Parse::kIdle;
        }
    }
    if (echo_) {
        ReceiveEcho(byte);
    } else {
        ReceiveCommandByte(byte);
    }
}

void DeviceModel::LineOpened(int baud) {
    // The held speed reply is released only when the host reopens at the speed the device switched
    // to. An open at any other speed keeps it waiting.
    if (speedReplyPending_ && baud == baud_ && !hungUp_) {
        speedReplyPending_ = false;
        for (Chunk& chunk : speedReply_) {
            output_.push_back(std::move(chunk));
        }
        speedReply_.clear();
    }
}

void DeviceModel::ReceiveEcho(uint8_t byte) {
    ++echoBytes_;
    UserImageStream::Step step = stream_.Add(byte);
    // The user image is updated after every byte, so the memory holds a partial image if the
    // download stops early.
    memory_.SetUser(stream_.Image());
    // Echo faults are keyed by the byte's position since echo mode was switched on, not by a
    // command code.
    Emit({byte}, faults_.ForEcho(echoBytes_));
    if (step == UserImageStream::Step::kEchoOff) {
        EndEcho();
    }
}

void DeviceModel::EndEcho() {
    echo_ = false;
    memory_.SetUser(stream_.Image());
}

void DeviceModel::ReceiveCommandByte(uint8_t byte) {
    switch (parse_) {
        case Parse::kIdle:
            // Bytes outside a command are counted, not rejected.
            if (byte == cmd::kPrefix) {
                parse_ = Parse::kCode;
            } else {
                ++strayBytes_;
            }
            break;
        case Parse::kCode:
            BeginCommand(byte);
            break;
        case Parse::kArgs:
            args_.push_back(byte);
            if (args_.size() == argsNeeded_) {
                if (code_ == cmd::kLoadBuffer || code_ == cmd::kScannerData) {
                    // The two argument bytes are the data length, high byte first: 0x01 0x00 means
                    // 256 data bytes. A zero length skips the data phase and executes at once with
                    // no data.
                    dataNeeded_ = static_cast<size_t>(args_[0]) << 8 | args_[1];
                    if (code_ == cmd::kLoadBuffer) {
                        dataNeeded_ &= cmd::kMaxBlockCount;
                    }
                    // Cleared so the data bytes start at args_[0]; the data phase then counts
                    // args_ against dataNeeded_.
                    args_.clear();
                    if (dataNeeded_ > 0) {
                        parse_ = Parse::kData;
                        break;
                    }
                }
                Execute();
            }
            break;
        case Parse::kData:
            args_.push_back(byte);
            if (args_.size() == dataNeeded_) {
                Execute();
            }
            break;
        case Parse::kText:
            // A prefix byte both ends the text and starts the next command, so the text needs no
            // terminator of its own.
            if (byte == cmd::kPrefix) {
                FinishText();
                parse_ = Parse::kCode;
            } else {
                text_ += static_cast<char>(byte);
            }
            break;
    }
}

void DeviceModel::BeginCommand(uint8_t code) {
    code_ = code;
    args_.clear();
    if (code == cmd::kStatusText) {
        text_.clear();
        parse_ = Parse::kText;
        // The status text has no Execute step, so its fault is looked up here. Only a hang-up can
        // take effect, since no reply is ever sent for it.
        fault_ = faults_.ForCommand(code, ++commandCounts_[code]);
        if (fault_ != nullptr && fault_->kind == FaultKind::kHangUp) {
            hungUp_ = true;
        }
        return;
    }
    argsNeeded_ = ArgumentCount(code);
    if (argsNeeded_ == 0) {
        Execute();
    } else {
        parse_ = Parse::kArgs;
    }
}

void DeviceModel::FinishText() {
    // Every finished text is kept in order, including an empty one.
    display_.push_back(text_);
    text_.clear();
    parse_ = Parse::kIdle;
}

void DeviceModel::Restart() {
    ++restarts_;
    ResetRunState();
}

void DeviceModel::ResetRunState() {
    bootloader_ = false;
    echo_ = false;
    baud_ = config_.baudRate;
    blockBuffer_.fill(0xFF);
    blockCount_ = 0;
    scannerBuffer_.clear();
    speedReplyPending_ = false;
    speedReply_.clear();
}

void DeviceModel::Emit(std::vector<uint8_t> bytes, const Fault* fault) {
    if (fault == nullptr) {
        output_.push_back({std::move(bytes), 0});
        return;
    }
    // Each fault kind changes the reply once, before it is queued.
    switch (fault->kind) {
        case FaultKind::kNoReply:
            return;
        case FaultKind::kHangUp:
            hungUp_ = true;
            return;
        case FaultKind::kWrongReply:
            if (!bytes.empty()) {
                uint8_t& last = bytes.back();
                // With no configured value (-1) the byte is inverted: a last byte of 0x41 goes out
                // as 0xBE.
                last = fault->value >= 0 ? static_cast<uint8_t>(fault->value)
                                         : static_cast<uint8_t>(~last);
            }
            output_.push_back({std::move(bytes), 0});
            return;
        case FaultKind::kShortReply:
            // Keeps the first value bytes: 3 keeps 3 of a 6-byte reply. A value of 0 leaves
            // nothing, and no chunk is queued.
            bytes.resize(std::min(bytes.size(), static_cast<size_t>(fault->value)));
            if (!bytes.empty()) {
                output_.push_back({std::move(bytes), 0});
            }
            return;
        case FaultKind::kLateReply:
            output_.push_back({std::move(bytes), fault->pauseMs});
            return;
        case FaultKind::kSplitReply: {
            // With value 2 on a 6-byte reply, 2 bytes go out at once and 4 follow after pauseMs. A
            // split at or beyond the end still queues an empty tail chunk carrying the pause.
            size_t split = std::min(bytes.size(), static_cast<size_t>(fault->value));
            std::vector<uint8_t> head(bytes.begin(), bytes.begin() + split);
            std::vector<uint8_t> tail(bytes.begin() + split, bytes.end());
            if (!head.empty()) {
                output_.push_back({std::move(head), 0});
            }
            output_.push_back({std::move(tail), fault->pauseMs});
            return;
        }
    }
}

void DeviceModel::Reply(std::vector<uint8_t> bytes) {
    Emit(std::move(bytes), fault_);
}

void DeviceModel::Execute() {
    // Parsing returns to idle first, so any byte after this starts looking for a prefix again.
    parse_ = Parse::kIdle;
    const uint8_t code = code_;
    // The count includes this command, so the first command with a code is occurrence 1 for the
    // fault lookup.
    fault_ = faults_.ForCommand(code, ++commandCounts_[code]);
    if (fault_ != nullptr && fault_->kind == FaultKind::kHangUp) {
        hungUp_ = true;
        return;
    }
    // Only the two-argument commands use this, to check their guard bytes.
    const bool guardOk = args_.size() == 2;
    switch (code) {
        case cmd::kSuffixText:
            Reply(FixedText(config_.suffixText, kSuffixTextSize, ' '));
            break;
        case cmd::kRestart:
            Restart();
            break;
        case cmd::kConnection:
            Reply(ConnectionLetter());
            break;
        case cmd::kVersionText: {
            std::string text = config_.versionText;
            if (bootloader_) {
                text = config_.bootloaderText;
                if (text.empty()) {
                    char made[32];
                    // The version byte is split into nibbles: 0x12 becomes "Bootloader v1.20". The
                    // text is then cut or padded with NULs to 16 bytes.
                    std::snprintf(made, sizeof made, "Bootloader v%d.%d0",
                                  config_.bootloaderVersion >> 4, config_.bootloaderVersion & 15);
                    text = made;
                }
            }
            Reply(FixedText(text, kVersionTextSize, '\0'));
            break;
        }
        case cmd::kInfoText: {
            const std::string& info = config_.infoText;
            std::vector<uint8_t> bytes(info.begin(),
                                       info.begin() + std::min<size_t>(info.size(), kInfoTextMax));
            // An empty configured info text sends no reply at all.
            if (!bytes.empty()) {
                Reply(std::move(bytes));
            }
            break;
        }
        case cmd::kFirmwareVersion:
            Reply(bootloader_ ? config_.bootloaderVersion : config_.firmwareVersion);
            break;
        case cmd::kHardwareWord:
            Reply({static_cast<uint8_t>(config_.hardwareWord >> 8),
                   static_cast<uint8_t>(config_.hardwareWord & 0xFF)});
            break;
        case cmd::kEnterBootloader: {
            bool installed = config_.bootloaderState == 'Y' || config_.bootloaderState == 'y';
            bool accepted = installed && guardOk && args_[0] == cmd::kBootloaderGuard[0] &&
                            args_[1] == cmd::kBootloaderGuard[1];
            if (accepted) {
                bootloader_ = true;
            }
            Reply(accepted ? cmd::kEnterBootloader : kRefusal);
            break;
        }
        case cmd::kBootloaderState:
            Reply(static_cast<uint8_t>(config_.bootloaderState));
            break;
        case cmd::kStatusFlags: {
            char digits[16];
            // Six upper-case hexadecimal digits without a terminator: flags 0x14 are sent as
            // "000014".
            std::snprintf(digits, sizeof digits, "%06X", StatusFlags() & 0xFFFFFF);
            Reply(std::vector<uint8_t>(digits, digits + 6));
            break;
        }
        case cmd::kSpeed:
            // Only the bootloader changes speed; its answer goes out at the new speed once the
            // host has reopened the line there.
            if (bootloader_ && args_[0] < kBaudByCode.size()) {
                // Code 3 gives 9600 and code 8 gives 31250. An unknown code, or the command
                // outside the bootloader, changes nothing and sends no reply.
                baud_ = kBaudByCode[args_[0]];
                std::vector<Chunk> before;
                // Earlier replies are set aside so that only the speed reply, with any fault for
                // this command, is captured into speedReply_. They are then put back in place.
                before.swap(output_);
                Reply(cmd::kSpeed);
                speedReply_.swap(output_);
                output_.swap(before);
                speedReplyPending_ = true;
            }
            break;
        case cmd::kOpening:
            break;
        case cmd::kReadBack: {
            // The argument numbers kReadBackChunk-sized chunks of the block buffer. A chunk
            // starting past the buffer comes back as all 0xFF.
            size_t offset = static_cast<size_t>(args_[0]) * cmd::kReadBackChunk;
            std::vector<uint8_t> chunk(cmd::kReadBackChunk, 0xFF);
            if (offset < blockBuffer_.size()) {
                std::copy_n(blockBuffer_.begin() + offset, cmd::kReadBackChunk, chunk.begin());
            }
            Reply(std::move(chunk));
            break;
        }
        case cmd::kLoadBuffer:
            // Bytes past the loaded data are reset to blank. blockCount_ records how many bytes
            // the next program command writes.
            blockBuffer_.fill(0xFF);
            std::copy(args_.begin(), args_.end(), blockBuffer_.begin());
            blockCount_ = static_cast<int>(args_.size());
            Reply(cmd::kLoadBuffer);
            break;
        case cmd::kEraseBlock:
            if (args_[0] < kFlashBlocks) {
                memory_.EraseBlock(args_[0]);
                Reply(cmd::kEraseBlock);
            } else {
                Reply(kRefusal);
            }
            break;
        case cmd::kProgramBlock:
            if (args_[0] < kFlashBlocks) {
                // The block number times 512 gives the flash address: block 0x10 starts at 8192.
                // Programming can only clear bits, so the block needs an erase first to take new
                // data exactly.
                memory_.Program(args_[0] * kFlashBlockSize, blockBuffer_.data(), blockCount_);
                Reply(cmd::kProgramBlock);
            } else {
                Reply(kRefusal);
            }
            break;
        case cmd::kConfirmBlock:
            // Only the block number is checked; the flash contents are not compared.
            Reply(args_[0] < kFlashBlocks ? cmd::kConfirmBlock : kRefusal);
            break;
        case cmd::kEraseUser:
            if (args_[0] == cmd::kEraseUserArg) {
                memory_.SetUser({});
                Reply(cmd::kEraseUser);
            } else {
                Reply(kRefusal);
            }
            break;
        case cmd::kEraseAll: {
            // A full erase is only possible in the bootloader, with both guard bytes matching.
            bool accepted = bootloader_ && guardOk && args_[0] == cmd::kEraseAllGuard[0] &&
                            args_[1] == cmd::kEraseAllGuard[1];
            if (accepted) {
                memory_.EraseFlash();
            }
            Reply(accepted ? cmd::kEraseAll : kRefusal);
            break;
        }
        case cmd::kScannerRead:
            // With nothing loaded since the last restart or power-on, the read gets no reply.
            if (!scannerBuffer_.empty()) {
                Reply(scannerBuffer_);
            }
            break;
        case cmd::kScannerData:
            // Loaded data beyond the scanner area size is dropped.
            scannerBuffer_.assign(args_.begin(),
                                  args_.begin() + std::min<size_t>(args_.size(), kScannerAreaSize));
            Reply(cmd::kScannerData);
            break;
        case cmd::kScannerBurn:
            // Burns whatever the buffer holds, including an empty buffer.
            memory_.SetScanner(scannerBuffer_);
            Reply(cmd::kScannerBurn);
            break;
        case cmd::kB:
            lastB_ = args_[0];
            break;
        case cmd::kEcho:
            // Any other argument is ignored. Echo mode then ends when the stream reports its off
            // step or the line stalls.
            if (args_[0] == cmd::kEchoOn) {
                echo_ = true;
                echoBytes_ = 0;
                stream_.Reset();
            }
            break;
        default:
            break;  // unknown commands and the banner attribute: nothing to do
    }
    // Cleared so the next command's arguments start at index 0.
    args_.clear();
}

}  // namespace sim
