// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/core/output_comparison.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace companions {

namespace {

// Judges one captured key press against what it must send, and writes the capture as readable
// text. CompareOutput looks for the first difference, checking in three stages: the bytes position
// by position, then the count, and the measured gaps only once all bytes match. Its detail
// therefore names only the earliest kind of mismatch. Describe and Ordinal build the byte names
// (with hex) and the 1-based positions for these messages. ReceivedText mirrors ExpectedText, so
// the expected and received lines of a report can be read side by side.
std::string Describe(uint8_t byte) {
    std::string name = ByteName(byte);
    char hex[8];
    std::snprintf(hex, sizeof hex, " (%02X)", byte);
    return name + hex;
}

std::string Ordinal(size_t index) {
    return "byte " + std::to_string(index + 1);
}

}  // namespace

Comparison CompareOutput(const ExpectedOutput& expected, const std::vector<ReceivedByte>& received,
                         int toleranceMs) {
    Comparison c;
    const auto& want = expected.bytes;
    const size_t common = std::min(want.size(), received.size());
    for (size_t i = 0; i < common; ++i) {
        if (want[i].byte != received[i].byte) {
            c.detail = Ordinal(i) + ": expected " + Describe(want[i].byte) + ", got " +
                       Describe(received[i].byte);
            return c;
        }
    }
    if (received.size() < want.size()) {
        const size_t missing = want.size() - received.size();
        // With 5 bytes expected and 3 received, this reads "2 bytes missing, from byte 4 (...)
        // on". want[received.size()] is valid because received is shorter here.
        c.detail = std::to_string(missing) + (missing == 1 ? " byte" : " bytes") +
                   " missing, from " + Ordinal(received.size()) + " (" +
                   Describe(want[received.size()].byte) + ") on";
        return c;
    }
    if (received.size() > want.size()) {
        const size_t extra = received.size() - want.size();
        c.detail = std::to_string(extra) + (extra == 1 ? " byte" : " bytes") +
                   " more than expected, from " + Ordinal(want.size()) + " (" +
                   Describe(received[want.size()].byte) + ") on";
        return c;
    }
    // The loop starts at 1 because the first byte has no gap to measure. It is reached only when
    // both lists have the same length, so received[i] is in range.
    for (size_t i = 1; i < want.size(); ++i) {
        const int64_t gap = received[i].atMs - received[i - 1].atMs;
        // With an expected gap of 206 ms, a measured gap of 250 ms and a tolerance of 40, the
        // difference of 44 fails.
        if (std::llabs(gap - want[i].gapMs) > toleranceMs) {
            c.detail = "pause before " + Ordinal(i) + " (" + ByteName(want[i].byte) +
                       "): expected " + std::to_string(want[i].gapMs) + " ms, measured " +
                       std::to_string(gap) + " ms";
            return c;
        }
    }
    c.pass = true;
    return c;
}

std::string ReceivedText(const std::vector<ReceivedByte>& received, int pacingMs, int toleranceMs) {
    std::string text;
    for (size_t i = 0; i < received.size(); ++i) {
        if (i > 0) {
            text += "  ";
            const int64_t gap = received[i].atMs - received[i - 1].atMs;
            // The threshold includes the tolerance, so jitter around plain pacing stays hidden.
            // Pacing is subtracted as in ExpectedText, so both lines show the same bracketed
            // numbers for a match.
            if (gap > pacingMs + toleranceMs) {
                text += "[" + std::to_string(gap - pacingMs) + " ms]  ";
            }
        }
        text += ByteName(received[i].byte);
    }
    return text;
}

}  // namespace companions
