// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/fault_plan.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

// Each text is parsed for its kind and every field of the result is checked. Byte numbers are
// hexadecimal with or without 0x, so "13" gives code 0x13. A plain "13" leaves occurrence 0, value
// -1 and pauseMs 150, so those are the parsed defaults.
TEST(FaultPlan, ParsesTargetsOccurrencesAndValues) {
    struct Case {
        FaultKind kind;
        const char* text;
        bool echo;
        int code;
        int occurrence;
        int value;
        int pauseMs;
    };
    // Values after = are decimal unless written with 0x, so "=200" gives 200 and "=0x3f" gives
    // 0x3F. For kLateReply the number after = lands in pauseMs, not value, as in 0f=2500. For
    // kSplitReply, 11=40:300 yields value 40 and a pause of 300.
    const Case cases[] = {
        {FaultKind::kNoReply, "13", false, 0x13, 0, -1, 150},
        {FaultKind::kNoReply, "0x1A@2", false, 0x1A, 2, -1, 150},
        {FaultKind::kWrongReply, "echo@7", true, 0, 7, -1, 150},
        {FaultKind::kWrongReply, "0b=0x3f", false, 0x0B, 0, 0x3F, 150},
        {FaultKind::kWrongReply, "11@3=200", false, 0x11, 3, 200, 150},
        {FaultKind::kShortReply, "18=299", false, 0x18, 0, 299, 150},
        {FaultKind::kSplitReply, "11@1=40", false, 0x11, 1, 40, 150},
        {FaultKind::kSplitReply, "11=40:300", false, 0x11, 0, 40, 300},
        {FaultKind::kLateReply, "0f=2500", false, 0x0F, 0, -1, 2500},
        {FaultKind::kHangUp, "echo@100", true, 0, 100, -1, 150},
    };
    for (const Case& c : cases) {
        std::string error;
        auto fault = ParseFault(c.kind, c.text, error);
        // ASSERT ends the test at the first text that fails to parse, before the empty optional is
        // dereferenced below; the parser's reason is printed with the text.
        ASSERT_TRUE(fault.has_value()) << c.text << ": " << error;
        EXPECT_EQ(fault->echo, c.echo) << c.text;
        EXPECT_EQ(fault->code, c.code) << c.text;
        EXPECT_EQ(fault->occurrence, c.occurrence) << c.text;
        EXPECT_EQ(fault->value, c.value) << c.text;
        EXPECT_EQ(fault->pauseMs, c.pauseMs) << c.text;
    }
}

// Each bad text must give both no fault and a non-empty reason in error, so callers can report why
// it was refused.
TEST(FaultPlan, RejectsBadInputWithAReason) {
    const std::pair<FaultKind, const char*> cases[] = {
        {FaultKind::kNoReply, "echo"},       // echo needs a byte number
        {FaultKind::kNoReply, "zz"},         // not hexadecimal
        {FaultKind::kNoReply, "100"},        // not a byte
        {FaultKind::kNoReply, "13@0"},       // occurrences count from 1
        {FaultKind::kNoReply, "13=5"},       // no value for this kind
        {FaultKind::kShortReply, "18"},      // value required
        {FaultKind::kWrongReply, "13=256"},  // not a byte
        {FaultKind::kSplitReply, "11=4:x"},  // bad pause
        {FaultKind::kLateReply, "0f=-1"},    // negative pause
    };
    for (const auto& [kind, text] : cases) {
        std::string error;
        EXPECT_FALSE(ParseFault(kind, text, error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// 13@2 matches only the second 0x13 command, while 14 with no occurrence matches any count, here
// the ninth. echo@3 is reached only through ForEcho.
TEST(FaultPlan, MatchesTheNthCommandOrEveryOne) {
    FaultPlan plan;
    std::string error;
    // Dereferencing assumes these texts parse, which the first test shows for the same forms.
    plan.Add(*ParseFault(FaultKind::kNoReply, "13@2", error));
    plan.Add(*ParseFault(FaultKind::kWrongReply, "14", error));
    plan.Add(*ParseFault(FaultKind::kNoReply, "echo@3", error));
    EXPECT_EQ(plan.ForCommand(0x13, 1), nullptr);
    EXPECT_NE(plan.ForCommand(0x13, 2), nullptr);
    EXPECT_NE(plan.ForCommand(0x14, 9), nullptr);
    EXPECT_EQ(plan.ForEcho(2), nullptr);
    EXPECT_NE(plan.ForEcho(3), nullptr);
    EXPECT_EQ(plan.ForCommand(0x00, 3), nullptr);  // an echo fault is no command fault
}

}  // namespace
}  // namespace sim
