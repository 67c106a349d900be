// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/text_util.h"
#include "editor/files/definition_file.h"
#include "editor/model/macro_entry.h"

namespace editor {

namespace {

// Reads the codes text pair by pair; never past its end.
class CodesReader {
public:
    explicit CodesReader(std::string text) : text_(std::move(text)) {}

    bool AtEnd() const { return at_ >= text_.size(); }

    // The next byte, or false when no sound pair of digits is left.
    bool Next(int& byte) {
        if (at_ + 2 > text_.size()) {
            return false;
        }
        const int high = common::HexDigitValue(text_[at_]);
        const int low = common::HexDigitValue(text_[at_ + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        byte = high * 16 + low;
        at_ += 2;
        return true;
    }

private:
    std::string text_;
    size_t at_ = 0;
};

std::string WithoutSpaces(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') {
            out += c;
        }
    }
    return out;
}

}  // namespace

MacroCodes ReadMacroCodes(const std::string& text, uint8_t prefix) {
    MacroCodes out;
    CodesReader reader(WithoutSpaces(text));
    auto fault = [&out] {
        out.sound = false;
        return out;
    };
    while (!reader.AtEnd()) {
        int b;
        if (!reader.Next(b)) {
            return fault();
        }
        if (b != prefix) {
            out.entries.push_back(b);
            continue;
        }
        if (reader.AtEnd()) {
            out.entries.push_back(b);  // a prefix as the last byte is the character itself
            return out;
        }
        int c;
        if (!reader.Next(c)) {
            return fault();
        }
        if (c == kCodeDelay || c == kCodeBeep) {
            int n;
            if (!reader.Next(n)) {
                return fault();  // no parameter: no delay or beep is made up
            }
            out.entries.push_back((c == kCodeDelay ? kDelayBit : kBeepBit) + n);
        } else if (c == kCodeAtSign) {
            out.entries.push_back(kEscapedAtSign);
        } else if (c == prefix) {
            out.entries.push_back(prefix);  // the prefix written twice: the character itself
        } else if ((c & 0x08) != 0) {
            out.entries.push_back(kCommandBit + c);
        }
        // Any other command byte is not one the keypad knows: both bytes are dropped.
    }
    return out;
}

namespace {

// Whether the current macro, written out and read again in its own order, keeps every entry.
// The budget counts a delay, beep or command as one byte when it goes in, so the same entries
// can fit in one order and not in another.
bool ReadsBackWhole(const TKeypadClass& model) {
    TKeypadClass scratch;
    scratch.SetCmdPrefix(model.CmdPrefix());
    int32_t position = 0;
    for (int32_t entry : model.MacroEntries()) {
        if (!scratch.InsertByte(position, entry)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParseMacroCodes(TKeypadClass& model, const std::string& text, int* dropped) {
    const MacroCodes codes = ReadMacroCodes(text, model.CmdPrefix());
    int32_t position = 0;
    // A refused insert (macro full) drops the entry; reading goes on.
    for (int32_t entry : codes.entries) {
        // Entries already behind the position (a second section for the key) must still be
        // read back from the saved file: an insert in front of them that would push one of
        // them past the budget on the next load does not fit either.
        const bool inFront = position < model.NumOfElements();
        bool kept = model.InsertByte(position, entry);
        if (kept && inFront && !ReadsBackWhole(model)) {
            --position;
            model.RemoveKey(static_cast<uint8_t>(position));
            kept = false;
        }
        if (!kept && dropped != nullptr) {
            ++*dropped;
        }
    }
    return codes.sound;
}

}  // namespace editor
