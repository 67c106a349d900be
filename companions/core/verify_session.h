// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "companions/core/expected_output.h"
#include "companions/core/output_comparison.h"
#include "editor/model/keypad_model.h"

namespace companions {

struct VerifyOptions {
    int toleranceMs = 40;  // how far a pause may be from the expected one
    int quietMs = 400;     // silence after the last byte (beyond the longest expected pause)
                           // that ends a key press
};

enum class StepStatus { kWaiting, kPassed, kFailed, kSkipped };

// One key and level to press, what it must send, and how it went.
struct VerifyStep {
    int key = 0;    // 0-23
    int level = 0;  // 0 = Level 1, 1 = Level 2
    std::string name;
    ExpectedOutput expected;
    StepStatus status = StepStatus::kWaiting;
    std::vector<ReceivedByte> received;
    std::string detail;  // the first difference, or why it was skipped
};

// "Verify a definition": asks for every programmed key on every level in turn (all of Level 1
// first, so the keypad changes level once), takes what arrives for each press and judges it
// against what the macro must send. Time comes from the caller: the session has no clock.
class VerifySession {
public:
    explicit VerifySession(const editor::TKeypadClass& model, VerifyOptions options = {});

    const std::vector<VerifyStep>& Steps() const { return steps_; }
    // Keys and levels that are not asked for, and why (level keys, macros that send nothing).
    const std::vector<std::string>& NotChecked() const { return notChecked_; }
    const VerifyOptions& Options() const { return options_; }
    int PacingMs() const { return pacingMs_; }

    // The step being asked for; -1 when every step has a result.
    int Current() const { return current_; }
    bool Done() const { return current_ < 0; }
    // What the user must do now.
    std::string Instruction() const;
    // Bytes of the current press are arriving.
    bool Listening() const { return current_ >= 0 && !steps_[current_].received.empty(); }

    void Receive(uint8_t byte, int64_t atMs);
    // Judges the current press once the line has been quiet long enough; true when it did.
    bool Poll(int64_t nowMs);
    void Skip();
    // Asks for step index again (its old result is dropped).
    void Redo(int index);

    int Count(StepStatus status) const;
    // The results as plain text, for saving: header, one block per step, what was not checked
    // and a summary line. when: the date and time to print.
    std::string Report(const std::string& definitionPath, const std::string& when) const;

private:
    void Judge();
    void MoveOn(int from);
    std::string LevelHint(int level) const;

    VerifyOptions options_;
    int pacingMs_ = 0;
    int longestGapMs_ = 0;  // the longest pause any checked key sends
    std::vector<VerifyStep> steps_;
    std::vector<std::string> notChecked_;
    std::vector<int> shiftKeys_;
    std::vector<int> toggleKeys_;
    int current_ = -1;
};

const char* StepStatusName(StepStatus status);  // "waiting", "PASS", "FAIL", "skipped"

}  // namespace companions
