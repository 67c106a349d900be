// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace loader {

// Hands out USB CDC serial numbers, one per keypad, never the same one twice, and keeps the
// next one in a small file so that a run started again goes on where the last one stopped.
//
// A number is used up once a byte of the image carrying it may have reached a keypad: it is
// reserved (the file moves on to the number after it) before the transfer starts, so a loader
// killed mid-download never gives it out again. A keypad that failed during its transfer
// keeps its number (it may hold it now) and the next keypad gets the next one; a keypad that
// got no byte at all (refused, cancelled, port not opened) gives its number back.
class SerialNumberAllocator {
public:
    static constexpr int kLast = 9999;  // four decimal digits

    // statePath: the file with the next number; from: the first number the user asked for.
    SerialNumberAllocator(std::string statePath, int from);

    // The file beside a unit log: units.jsonl -> units.jsonl.next-serial.
    static std::string StatePathBeside(const std::string& logPath);

    // Reads the file (a missing one is a fresh start). The next number is the larger of
    // `from` and the file's. False, with the reason, for a file that cannot be read or holds
    // no number.
    bool Load(std::string& error);
    int Next() const { return next_; }
    // True when the file was there and its number is above `from`: the run goes on.
    bool GoesOn() const { return goesOn_; }
    // Whether count more keypads fit below kLast + 1.
    bool Fits(int count) const { return next_ + count - 1 <= kLast; }

    // Reserves the next number for a keypad about to be sent its image: the file holds the
    // number after it before this returns. Nothing, with the reason, when the numbers are used
    // up or the file cannot be written (then nothing may be sent).
    std::optional<int> Reserve(std::string& error);
    // A reserved number that reached no keypad is given to the next one instead.
    void GiveBack(int serial);

    const std::string& StatePath() const { return path_; }

private:
    bool Save(int next, std::string& error) const;

    std::string path_;
    int from_;
    int next_;
    bool goesOn_ = false;
};

}  // namespace loader
