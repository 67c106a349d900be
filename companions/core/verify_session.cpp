// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/core/verify_session.h"

#include <algorithm>

#include "editor/model/macro_entry.h"

namespace companions {

namespace {

// Runs the key test of a definition. The constructor builds one step per programmed key and level,
// leaving out level keys and macros that send nothing. The caller feeds each captured byte to
// Receive and calls Poll with the current time. Poll judges the press once the line has been quiet
// long enough, and MoveOn then picks the next waiting step, wrapping around. Skip and Redo change
// the current step by hand. Instruction and Report turn the state into text, with keys shown
// 1-based.
std::string KeyName(int key) {
    return "key " + std::to_string(key + 1);
}

std::string KeyList(const std::vector<int>& keys) {
    std::string text;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Keys {2, 5, 7} give "3, 6 or 8", and two keys give "3 or 6".
        text += (i == 0 ? "" : i + 1 == keys.size() ? " or " : ", ") + std::to_string(keys[i] + 1);
    }
    return text;
}

// The longest gap within one macro; the constructor keeps the largest over all steps for Poll.
int LongestGap(const ExpectedOutput& expected) {
    int longest = 0;
    for (const ExpectedByte& b : expected.bytes) {
        longest = std::max(longest, b.gapMs);
    }
    return longest;
}

}  // namespace

const char* StepStatusName(StepStatus status) {
    switch (status) {
        case StepStatus::kPassed:
            return "PASS";
        case StepStatus::kFailed:
            return "FAIL";
        case StepStatus::kSkipped:
            return "skipped";
        case StepStatus::kWaiting:
            // kWaiting falls through to the return below, so a value outside the enum also reads
            // "waiting".
            break;
    }
    return "waiting";
}

VerifySession::VerifySession(const editor::TKeypadClass& model, VerifyOptions options)
    : options_(options), pacingMs_(DevicePacingMs(model)) {
    for (int key = 0; key < editor::kKeyCount; ++key) {
        const editor::TKeyType type = model.KeyTypeAt(key);
        // A level key is listed once as not checked, not once per level, and is never a step.
        if (type == editor::ktShift || type == editor::ktToggle) {
            (type == editor::ktShift ? shiftKeys_ : toggleKeys_).push_back(key);
            notChecked_.push_back(KeyName(key) + ": level " +
                                  (type == editor::ktShift ? "shift" : "toggle") + " key");
        }
    }
    for (int level = 0; level < editor::kLevelCount; ++level) {
        for (int key = 0; key < editor::kKeyCount; ++key) {
            const editor::TKeyType type = model.KeyTypeAt(key);
            if (type == editor::ktShift || type == editor::ktToggle) {
                continue;
            }
            const editor::TMacroData& macro = model.MacroAt(key, level);
            // A macro whose first value is the end marker is not programmed; it is neither a step
            // nor listed as not checked.
            if (macro.Values[0] == editor::kEndOfMacro) {
                continue;  // not programmed
            }
            VerifyStep step;
            step.key = key;
            step.level = level;
            step.name = macro.Name;
            step.expected = ExpectedKeyOutput(model, key, level);
            // A macro of only beeps or delays has silent commands but no bytes, so no press could
            // be told apart from silence.
            if (step.expected.bytes.empty()) {
                notChecked_.push_back(KeyName(key) + " level " + std::to_string(level + 1) +
                                      ": sends nothing (beeps, LED or delays only)");
                continue;
            }
            longestGapMs_ = std::max(longestGapMs_, LongestGap(step.expected));
            steps_.push_back(std::move(step));
        }
    }
    // Steps are ordered level by level, so step 0 is the first programmed key of Level 1.
    current_ = steps_.empty() ? -1 : 0;
}

std::string VerifySession::LevelHint(int level) const {
    if (level == 0) {
        return "";
    }
    // When a definition has both kinds of level key, the hint names the shift keys.
    if (!shiftKeys_.empty()) {
        return " on Level 2: hold level-shift key " + KeyList(shiftKeys_) + " and press it";
    }
    if (!toggleKeys_.empty()) {
        return " on Level 2 (level-toggle key " + KeyList(toggleKeys_) + " switches levels)";
    }
    return " on Level 2";
}

std::string VerifySession::Instruction() const {
    if (steps_.empty()) {
        return "This definition has no key that sends anything to check.";
    }
    if (Done()) {
        return "Done: " + std::to_string(Count(StepStatus::kPassed)) + " passed, " +
               std::to_string(Count(StepStatus::kFailed)) + " failed, " +
               std::to_string(Count(StepStatus::kSkipped)) + " skipped.";
    }
    const VerifyStep& step = steps_[current_];
    std::string text = "Press " + KeyName(step.key) + LevelHint(step.level);
    if (!step.name.empty()) {
        text += " (\"" + step.name + "\")";
    }
    return text + ".";
}

void VerifySession::Receive(uint8_t byte, int64_t atMs) {
    // Bytes go to the current step whatever key was really pressed, and a wrong key shows up as a
    // failed comparison. Without a current step, bytes are dropped.
    if (current_ >= 0) {
        steps_[current_].received.push_back({byte, atMs});
    }
}

bool VerifySession::Poll(int64_t nowMs) {
    if (!Listening()) {
        return false;
    }
    // A press ends after the longest pause of any key, not only of the key asked for: a wrong
    // key whose macro pauses longer must not spill its rest into the next key asked for.
    const VerifyStep& step = steps_[current_];
    // With the defaults (quiet 400, tolerance 40) and a longest gap of 206 ms, a press is judged
    // 646 ms after its last byte.
    const int64_t settle = options_.quietMs + options_.toleranceMs + longestGapMs_;
    // Listening guaranteed at least one received byte, so back() is valid.
    if (nowMs - step.received.back().atMs < settle) {
        return false;
    }
    Judge();
    return true;
}

void VerifySession::Judge() {
    // Reached only from Poll, which has checked that there is a current step with bytes.
    VerifyStep& step = steps_[current_];
    Comparison c = CompareOutput(step.expected, step.received, options_.toleranceMs);
    step.status = c.pass ? StepStatus::kPassed : StepStatus::kFailed;
    step.detail = c.detail;
    MoveOn(current_);
}

void VerifySession::Skip() {
    if (current_ < 0) {
        return;
    }
    VerifyStep& step = steps_[current_];
    step.status = StepStatus::kSkipped;
    // Bytes that had already arrived are discarded, so the report shows no received line for a
    // skipped step.
    step.received.clear();
    step.detail = "skipped by the user";
    MoveOn(current_);
}

void VerifySession::Redo(int index) {
    if (index < 0 || index >= static_cast<int>(steps_.size())) {
        return;
    }
    // The step asked for so far keeps its Waiting status, so MoveOn comes back to it later.
    if (current_ >= 0) {
        steps_[current_].received.clear();  // a press under way is dropped
    }
    VerifyStep& step = steps_[index];
    step.status = StepStatus::kWaiting;
    step.received.clear();
    step.detail.clear();
    // Redo after the session is done makes it live again, and Done turns false.
    current_ = index;
}

void VerifySession::MoveOn(int from) {
    const int n = static_cast<int>(steps_.size());
    // The search starts one past from and wraps around, checking every step once with from itself
    // last. This is how waiting steps before a redone one are still reached.
    for (int i = 1; i <= n; ++i) {
        const int next = (from + i) % n;
        if (steps_[next].status == StepStatus::kWaiting) {
            current_ = next;
            return;
        }
    }
    // No step is waiting, so the session is done.
    current_ = -1;
}

int VerifySession::Count(StepStatus status) const {
    return static_cast<int>(
        std::count_if(steps_.begin(), steps_.end(),
                      [status](const VerifyStep& s) { return s.status == status; }));
}

std::string VerifySession::Report(const std::string& definitionPath,
                                  const std::string& when) const {
    std::string text = "Key test of " + definitionPath + "\n";
    text += "Tested " + when + "; pauses checked to within " +
            std::to_string(options_.toleranceMs) + " ms, character pacing " +
            std::to_string(pacingMs_) + " ms.\n\n";
    for (const VerifyStep& step : steps_) {
        std::string line =
            "Key " + std::to_string(step.key + 1) + " Level " + std::to_string(step.level + 1);
        if (!step.name.empty()) {
            line += " \"" + step.name + "\"";
        }
        line += ": " + std::string(StepStatusName(step.status));
        if (!step.detail.empty()) {
            line += ", " + step.detail;
        }
        text += line + "\n";
        text += "    expected: " + ExpectedText(step.expected, pacingMs_) + "\n";
        // Steps that were never pressed, or were skipped, have no received line.
        if (!step.received.empty()) {
            text +=
                "    received: " + ReceivedText(step.received, pacingMs_, options_.toleranceMs) +
                "\n";
        }
    }
    if (!notChecked_.empty()) {
        text += "\nNot checked:\n";
        for (const std::string& n : notChecked_) {
            text += "    " + n + "\n";
        }
    }
    // "not tried" counts the steps still waiting, as in a report saved before the session is done.
    text += "\n" + std::to_string(Count(StepStatus::kPassed)) + " passed, " +
            std::to_string(Count(StepStatus::kFailed)) + " failed, " +
            std::to_string(Count(StepStatus::kSkipped)) + " skipped, " +
            std::to_string(Count(StepStatus::kWaiting)) + " not tried.\n";
    return text;
}

}  // namespace companions
