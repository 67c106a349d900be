// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "companions/core/expected_output.h"

namespace companions {

// A byte as it arrived, with the time it arrived (any millisecond clock).
struct ReceivedByte {
    uint8_t byte = 0;
    int64_t atMs = 0;
};

struct Comparison {
    bool pass = false;
    std::string detail;  // the first difference; empty when everything matched
};

// Compares what arrived with what a key must send: every byte exactly, and every gap between
// two bytes within toleranceMs of the expected one (a missing or cut delay, or a pause that
// should not be there).
Comparison CompareOutput(const ExpectedOutput& expected, const std::vector<ReceivedByte>& received,
                         int toleranceMs);

// The received bytes as names, with the measured pauses longer than pacing + tolerance.
std::string ReceivedText(const std::vector<ReceivedByte>& received, int pacingMs, int toleranceMs);

}  // namespace companions
