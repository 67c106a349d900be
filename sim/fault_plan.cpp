// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fault_plan.h"

#include <charconv>

namespace sim {

namespace {

bool ParseNumber(const std::string& text, int base, int& value) {
    if (text.empty()) {
        return false;
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars rejects leading spaces and '+' but accepts a leading '-' for int, so callers
    // check the lower bound themselves. The end check rejects trailing text such as "12x".
    auto [end, ec] = std::from_chars(first, last, value, base);
    return ec == std::errc() && end == last;
}

bool ParseByte(std::string text, int& value) {
    int base = 10;
    // "0x" switches to hexadecimal, otherwise the text is decimal: "255" and "0xFF" both give 255.
    // "0x" alone is not stripped and fails to parse.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text = text.substr(2);
        base = 16;
    }
    return ParseNumber(text, base, value) && value >= 0 && value <= 0xFF;
}

bool ParseCode(const std::string& text, uint8_t& code) {
    int value = 0;
    // Command codes are always hexadecimal, with or without "0x": "13" is code 0x13, not thirteen.
    if (!ParseHexNumber(text, 0xFF, value)) {
        return false;
    }
    code = static_cast<uint8_t>(value);
    return true;
}

}  // namespace

bool ParseHexNumber(std::string text, int max, int& value) {
    // from_chars takes no "0x" prefix in base 16, so it is stripped first: "0x1F" and "1F" both
    // give 31.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text = text.substr(2);
    }
    return ParseNumber(text, 16, value) && value >= 0 && value <= max;
}

const Fault* FaultPlan::ForCommand(uint8_t code, int occurrence) const {
    // Faults are tried in the order they were added, and the first match wins. An occurrence of 0
    // matches every command with that code.
    for (const Fault& fault : faults_) {
        if (!fault.echo && fault.code == code &&
            (fault.occurrence == 0 || fault.occurrence == occurrence)) {
            return &fault;
        }
    }
    return nullptr;
}

const Fault* FaultPlan::ForEcho(int occurrence) const {
    for (const Fault& fault : faults_) {
        // Matches only an exact byte number. ParseFault never creates an echo fault with
        // occurrence 0.
        if (fault.echo && fault.occurrence == occurrence) {
            return &fault;
        }
    }
    return nullptr;
}

std::optional<Fault> ParseFault(FaultKind kind, const std::string& text, std::string& error) {
    Fault fault;
    fault.kind = kind;
    std::string rest = text;
    std::string valuePart;
    // The text is split at the first '=' first, so an '@' inside the value is not read as an
    // occurrence.
    if (auto eq = rest.find('='); eq != std::string::npos) {
        valuePart = rest.substr(eq + 1);
        rest = rest.substr(0, eq);
    }
    std::string target = rest;
    if (auto at = rest.find('@'); at != std::string::npos) {
        target = rest.substr(0, at);
        if (!ParseNumber(rest.substr(at + 1), 10, fault.occurrence) || fault.occurrence < 1) {
            error = "bad occurrence in \"" + text + "\" (expected @N with N from 1)";
            return std::nullopt;
        }
    }
    if (target == "echo") {
        fault.echo = true;
        if (fault.occurrence == 0) {
            error = "an echo fault needs the byte number: echo@K";
            return std::nullopt;
        }
    } else if (!ParseCode(target, fault.code)) {
        error = "bad command code in \"" + text + "\" (expected hexadecimal, e.g. 13)";
        return std::nullopt;
    }

    // For a late reply the value is the delay itself. Without a value, a wrong reply inverts the
    // last byte, and a no-reply or hang-up fault is complete.
    const bool needsValue = kind == FaultKind::kShortReply || kind == FaultKind::kSplitReply ||
                            kind == FaultKind::kLateReply;
    if (valuePart.empty()) {
        if (needsValue) {
            error = "\"" + text + "\" needs a value (=N)";
            return std::nullopt;
        }
        return fault;
    }
    std::string pausePart;
    // "13@2=3:200" splits a reply to the second 0x13 command after 3 bytes with a 200 ms pause.
    // Without ":MS" the default 150 ms stays.
    if (auto colon = valuePart.find(':'); colon != std::string::npos) {
        pausePart = valuePart.substr(colon + 1);
        valuePart = valuePart.substr(0, colon);
    }
    bool ok = true;
    switch (kind) {
        case FaultKind::kWrongReply:
            ok = ParseByte(valuePart, fault.value) && pausePart.empty();
            break;
        case FaultKind::kShortReply:
            ok = ParseNumber(valuePart, 10, fault.value) && fault.value >= 0 && pausePart.empty();
            break;
        case FaultKind::kSplitReply:
            ok = ParseNumber(valuePart, 10, fault.value) && fault.value >= 0 &&
                 (pausePart.empty() ||
                  (ParseNumber(pausePart, 10, fault.pauseMs) && fault.pauseMs >= 0));
            break;
        case FaultKind::kLateReply:
            // "13=500" delays every 0x13 reply by 500 ms; the number goes into pauseMs, not value.
            ok = ParseNumber(valuePart, 10, fault.pauseMs) && fault.pauseMs >= 0 &&
                 pausePart.empty();
            break;
        case FaultKind::kNoReply:
        case FaultKind::kHangUp:
            // These kinds take no value, so any "=..." part is an error.
            ok = false;
            break;
    }
    if (!ok) {
        error = "bad value in \"" + text + "\"";
        return std::nullopt;
    }
    return fault;
}

}  // namespace sim
