// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// What goes wrong, and where. A fault targets either one command code or the bytes the
// device receives in echo mode.
enum class FaultKind {
    kNoReply,     // the reply (or the echo) is not sent
    kWrongReply,  // the last byte of the reply is replaced (by value, or inverted)
    kShortReply,  // only the first value bytes of the reply are sent
    kSplitReply,  // the reply pauses for pauseMs after value bytes
    kLateReply,   // the reply starts pauseMs late
    kHangUp,      // the device hangs up the line instead of replying
};

struct Fault {
    FaultKind kind = FaultKind::kNoReply;
    bool echo = false;   // targets echo-mode bytes instead of a command
    uint8_t code = 0;    // command code (when not echo)
    int occurrence = 0;  // 1-based: the n-th such command since power-on, or the n-th byte
                         // since echo mode was switched on; 0: every one (commands only)
    int value = -1;      // replacement byte, kept byte count or split position; -1 default
    int pauseMs = 150;   // split and late replies
};

class FaultPlan {
public:
    void Add(const Fault& fault) { faults_.push_back(fault); }
    bool Empty() const { return faults_.empty(); }

    // The first fault for the n-th command with this code, if any.
    const Fault* ForCommand(uint8_t code, int occurrence) const;
    // The first fault for the n-th echo-mode byte, if any.
    const Fault* ForEcho(int occurrence) const;

private:
    std::vector<Fault> faults_;
};

// A hexadecimal number with an optional "0x", from 0 to max.
bool ParseHexNumber(std::string text, int max, int& value);

// Parses "TARGET[@N][=VALUE[:MS]]" for a fault of the given kind. TARGET is a command code
// in hexadecimal ("13", "0x13") or "echo" (which needs @N). Returns nothing and sets error on
// bad input.
std::optional<Fault> ParseFault(FaultKind kind, const std::string& text, std::string& error);

}  // namespace sim
