// SPDX-License-Identifier: GPL-3.0-or-later
// What a key must send, and how what arrived is judged.
#include <gtest/gtest.h>

#include "companions/core/expected_output.h"
#include "companions/core/output_comparison.h"
#include "editor/model/macro_entry.h"

namespace companions {
namespace {

using editor::MakeBeep;
using editor::MakeDelay;

// The pacing is stored as a byte, and the default of 2 matches the pacing the comparison test
// relies on.
editor::TKeypadClass ModelWith(std::initializer_list<int32_t> entries, int pacing = 2) {
    editor::TKeypadClass model;
    model.SetCharacterPacing(static_cast<uint8_t>(pacing));
    int32_t position = 0;
    for (int32_t e : entries) {
        model.InsertByte(position, e);
    }
    return model;
}

// Each case gives the rendered text, the gap before every sent byte in milliseconds, and how many
// commands send nothing.
TEST(ExpectedOutput, BytesExactlyDelaysAsGapsCommandsSilent) {
    struct Case {
        const char* what;
        std::initializer_list<int32_t> entries;
        int pacing;
        std::string text;
        std::vector<int> gaps;
        int silent;
    };
    // In the first case MakeDelay(50) is 200 ms, so 'A' starts at gap 0, '@' comes after 200 + 4
    // pacing = 204, and CR after the pacing alone, 4; the LED and beep make the two silent
    // commands.
    const Case cases[] = {
        {"characters, a delay, LED, beep, the escaped at-sign, CR",
         {'A', MakeDelay(50), editor::kLedOn, MakeBeep(3), editor::kEscapedAtSign, '\r'},
         4,
         "A  [200 ms]  @  CR",
         {0, 204, 4},
         2},
        {"delays add up; an odd pacing loses 1 ms as the image halves it",
         {'x', MakeDelay(1), MakeDelay(2), 'y'},
         5,
         "x  [12 ms]  y",
         {0, 16},
         0},
        {"a delay before the first byte or after the last cannot be seen",
         {MakeDelay(10), 'a', 'b', MakeDelay(10)},
         0,
         "a  b",
         {0, 0},
         0},
        {"control codes and a byte above 127",
         {0, 1, 9, 10, 27, ' ', 127, 0xE9},
         0,
         "^@  ^A  Tab  LF  Esc  Space  Del  <E9>",
         {0, 0, 0, 0, 0, 0, 0, 0},
         0},
        {"only commands", {editor::kLedFlash, MakeBeep(1)}, 2, "", {}, 2},
    };
    for (const Case& c : cases) {
        const editor::TKeypadClass model = ModelWith(c.entries, c.pacing);
        const ExpectedOutput out = ExpectedKeyOutput(model, 0, 0);
        // The text is rendered with the device's pacing, so a 204 ms gap at pacing 4 prints as
        // [200 ms] and a gap equal to the pacing prints no pause at all.
        EXPECT_EQ(ExpectedText(out, DevicePacingMs(model)), c.text) << c.what;
        std::vector<int> gaps;
        for (const ExpectedByte& b : out.bytes) {
            gaps.push_back(b.gapMs);
        }
        EXPECT_EQ(gaps, c.gaps) << c.what;
        EXPECT_EQ(out.silentCommands, c.silent) << c.what;
    }
}

// The expected gaps are 0 for 'a', 202 for 'b' (the 200 ms delay plus 2 ms pacing) and 2 for CR.
TEST(OutputComparison, JudgesBytesAndPauses) {
    // "a", 200 ms, "b", CR with 2 ms pacing
    const ExpectedOutput expected =
        ExpectedKeyOutput(ModelWith({'a', MakeDelay(50), 'b', '\r'}), 0, 0);
    using R = std::vector<ReceivedByte>;
    struct Case {
        const char* what;
        R received;
        bool pass;
        std::string detail;
    };
    // Times are absolute, so only the differences count; the tolerance case has b at 240 ms, 38
    // more than 202, and CR 40 ms after b, 38 more than 2, so both stay within the tolerance of
    // 40.
    const Case cases[] = {
        {"as sent", {{'a', 1000}, {'b', 1202}, {'\r', 1204}}, true, ""},
        {"pauses within the tolerance", {{'a', 0}, {'b', 240}, {'\r', 280}}, true, ""},
        {"a wrong byte",
         {{'a', 0}, {'b', 202}, {'\n', 204}},
         false,
         "byte 3: expected CR (0D), got LF (0A)"},
        {"missing bytes", {{'a', 0}}, false, "2 bytes missing, from byte 2 (b (62)) on"},
        {"an extra byte",
         {{'a', 0}, {'b', 202}, {'\r', 204}, {'\n', 206}},
         false,
         "1 byte more than expected, from byte 4 (LF (0A)) on"},
        {"the delay cut short",
         {{'a', 0}, {'b', 20}, {'\r', 22}},
         false,
         "pause before byte 2 (b): expected 202 ms, measured 20 ms"},
        {"a pause that should not be there",
         {{'a', 0}, {'b', 202}, {'\r', 400}},
         false,
         "pause before byte 3 (CR): expected 2 ms, measured 198 ms"},
    };
    for (const Case& c : cases) {
        const Comparison result = CompareOutput(expected, c.received, 40);
        EXPECT_EQ(result.pass, c.pass) << c.what;
        EXPECT_EQ(result.detail, c.detail) << c.what;
    }
    // With pacing 2, the 202 ms gap prints as [200 ms], while the 2 ms gap before CR prints
    // nothing.
    EXPECT_EQ(ReceivedText({{'a', 0}, {'b', 202}, {'\r', 204}}, 2, 40), "a  [200 ms]  b  CR");
}

}  // namespace
}  // namespace companions
