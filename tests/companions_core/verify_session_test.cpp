// SPDX-License-Identifier: GPL-3.0-or-later
// The verify session: which keys it asks for, in what order, and how a press is judged.
#include <gtest/gtest.h>

#include "companions/core/verify_session.h"
#include "editor/model/macro_entry.h"
#include "tests/support/model/macro_entries.h"

namespace companions {
namespace {

using editor::test::SetMacro;

// Key 1: "hi" / "HI"; key 2 is a level-shift key (its macro is not asked for); key 3 sends
// only an LED command; key 5: "x", 100 ms, "y".
editor::TKeypadClass Definition() {
    editor::TKeypadClass model;
    SetMacro(model, 0, 0, {'h', 'i'}, "greet");
    SetMacro(model, 0, 1, {'H', 'I'});
    SetMacro(model, 1, 0, {'s'});
    model.SetKey(1);
    model.SetKeytype(editor::ktShift);
    SetMacro(model, 2, 0, {editor::kLedOn});
    SetMacro(model, 4, 0, {'x', editor::MakeDelay(25), 'y'});
    return model;
}

void Press(VerifySession& session, const std::string& bytes, int64_t& now, int gapMs = 2) {
    for (char c : bytes) {
        session.Receive(static_cast<uint8_t>(c), now);
        now += gapMs;
    }
}

TEST(VerifySession, AsksForEveryProgrammedKeyLevelOneFirst) {
    VerifySession session(Definition());
    std::vector<std::pair<int, int>> order;
    for (const VerifyStep& s : session.Steps()) {
        order.emplace_back(s.key, s.level);
    }
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {0, 1}}));
    EXPECT_EQ(
        session.NotChecked(),
        (std::vector<std::string>{"key 2: level shift key",
                                  "key 3 level 1: sends nothing (beeps, LED or delays only)"}));
    EXPECT_EQ(session.Instruction(), "Press key 1 (\"greet\").");
}

TEST(VerifySession, JudgesEachPressAfterTheLineIsQuiet) {
    VerifySession session(Definition(), {40, 400});
    int64_t now = 1000;
    Press(session, "hi", now);
    // Not before the silence after the last byte has lasted quiet + tolerance + the longest
    // gap of any key (key 5's 102 ms).
    EXPECT_FALSE(session.Poll(now + 500));
    EXPECT_TRUE(session.Poll(now + 560));
    EXPECT_EQ(session.Steps()[0].status, StepStatus::kPassed);

    // Key 5 with its delay missing fails; the session moves on.
    now += 1000;
    Press(session, "xy", now);
    EXPECT_TRUE(session.Poll(now + 1000));
    EXPECT_EQ(session.Steps()[1].status, StepStatus::kFailed);
    EXPECT_EQ(session.Steps()[1].detail, "pause before byte 2 (y): expected 102 ms, measured 2 ms");
    EXPECT_EQ(session.Instruction(),
              "Press key 1 on Level 2: hold level-shift key 2 and press it.");

    // Asked again, it passes this time; then the last step is still waiting.
    session.Redo(1);
    now += 1000;
    session.Receive('x', now);
    session.Receive('y', now + 100);
    EXPECT_TRUE(session.Poll(now + 1000));
    EXPECT_EQ(session.Steps()[1].status, StepStatus::kPassed);
    EXPECT_EQ(session.Current(), 2);
    session.Skip();
    EXPECT_TRUE(session.Done());
    EXPECT_EQ(session.Instruction(), "Done: 2 passed, 0 failed, 1 skipped.");

    const std::string report = session.Report("/home/u/keys.ckd", "2026-01-02 03:04:05");
    for (const char* line :
         {"Key test of /home/u/keys.ckd\n", "Key 1 Level 1 \"greet\": PASS\n    expected: h  i\n",
          "Key 5 Level 1: PASS\n    expected: x  [100 ms]  y\n"
          "    received: x  [98 ms]  y\n",
          "Key 1 Level 2: skipped, skipped by the user\n",
          "Not checked:\n    key 2: level shift key\n",
          "2 passed, 0 failed, 1 skipped, 0 not tried.\n"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << "\nin:\n" << report;
    }
}

// A wrong key fails the key asked for, whole: its pauses (longer than any of the key asked
// for) do not cut it in two, and the next key is asked for afresh.
TEST(VerifySession, AWrongKeyFailsOnlyTheKeyAskedFor) {
    editor::TKeypadClass model = Definition();
    SetMacro(model, 5, 0, {'p', editor::MakeDelay(125), 'q'});  // key 6: "p", 500 ms, "q"
    VerifySession session(model, {40, 400});
    int64_t now = 1000;
    session.Receive('p', now);  // key 6 pressed where key 1 was asked
    for (int64_t t = now; t < now + 500; t += 10) {
        EXPECT_FALSE(session.Poll(t));
    }
    session.Receive('q', now + 500);
    EXPECT_TRUE(session.Poll(now + 1500));
    EXPECT_EQ(session.Steps()[0].status, StepStatus::kFailed);
    EXPECT_EQ(session.Steps()[0].received.size(), 2u);
    EXPECT_EQ(session.Steps()[1].status, StepStatus::kWaiting);
    EXPECT_TRUE(session.Steps()[1].received.empty());
    EXPECT_EQ(session.Current(), 1);
    EXPECT_FALSE(session.Listening());
}

TEST(VerifySession, ADefinitionWithNothingToCheck) {
    VerifySession session{editor::TKeypadClass()};
    EXPECT_TRUE(session.Done());
    EXPECT_EQ(session.Instruction(), "This definition has no key that sends anything to check.");
    session.Receive('a', 0);
    EXPECT_FALSE(session.Poll(10000));
}

}  // namespace
}  // namespace companions
