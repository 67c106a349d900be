// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/serial_number_allocator.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "common/atomic_file.h"

namespace loader {

namespace {

// The file is one line, "next 1010", for a person who looks at it as much as for the loader.
constexpr std::string_view kWord = "next ";

// Accepts only "next " followed by a decimal number from 0 to kLast + 1, then nothing but spaces,
// CR or LF: "next 1010\n" gives 1010, "next 1010x" and "next  1010" give nothing; kLast + 1
// records that every number has been given.
std::optional<int> ParseState(const std::string& text) {
    if (!text.starts_with(kWord)) {
        return std::nullopt;
    }
    const char* first = text.data() + kWord.size();
    const char* last = text.data() + text.size();
    int value = -1;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end == first || value < 0 ||
        value > SerialNumberAllocator::kLast + 1) {
        return std::nullopt;
    }
    for (const char* p = end; p != last; ++p) {
        if (*p != '\n' && *p != '\r' && *p != ' ') {
            return std::nullopt;
        }
    }
    return value;
}

}  // namespace

SerialNumberAllocator::SerialNumberAllocator(std::string statePath, int from)
    : path_(std::move(statePath)), from_(from), next_(from) {}

std::string SerialNumberAllocator::StatePathBeside(const std::string& logPath) {
    return logPath + ".next-serial";
}

// A missing file means a fresh start at from_; an unreadable or malformed one is an error, so a
// bad file never restarts the numbers. A kept value only moves next_ forward: from 1000 with the
// file at 1010 gives 1010, from 1020 gives 1020.
bool SerialNumberAllocator::Load(std::string& error) {
    next_ = from_;
    goesOn_ = false;
    std::string text;
    int err = 0;
    if (!common::ReadWholeFile(path_, text, &err)) {
        if (err == ENOENT) {
            return true;
        }
        error = common::FileErrorMessage("Cannot read", path_, err);
        return false;
    }
    const std::optional<int> kept = ParseState(text);
    if (!kept) {
        error = "\"" + path_ + "\" holds no next serial number (\"next N\"); " +
                "move it away to start afresh";
        return false;
    }
    if (*kept > from_) {
        next_ = *kept;
        goesOn_ = true;
    }
    return true;
}

// The whole line is replaced atomically; a write failure becomes the error text instead of an
// exception.
bool SerialNumberAllocator::Save(int next, std::string& error) const {
    try {
        common::WriteFileAtomically(path_, std::string(kWord) + std::to_string(next) + "\n");
    } catch (const common::FileError& e) {
        error = e.what();
        return false;
    }
    return true;
}

// The file is advanced before the number is handed out, so even a crash right after never gives it
// twice: with next_ at 1010 the file reads "next 1011" and 1010 is returned. Past kLast nothing
// more is given.
std::optional<int> SerialNumberAllocator::Reserve(std::string& error) {
    if (next_ > kLast) {
        error = "the serial numbers are used up: " + std::to_string(kLast) +
                " is the highest a keypad takes";
        return std::nullopt;
    }
    if (!Save(next_ + 1, error)) {
        return std::nullopt;
    }
    return next_++;
}

// After Reserve gave 1010, next_ is 1011 and GiveBack(1010) rewrites the file to "next 1010"; any
// older number is ignored.
void SerialNumberAllocator::GiveBack(int serial) {
    if (serial + 1 != next_) {
        return;  // only the last number reserved can come back
    }
    std::string error;
    // Should the file not take it back, the number is skipped: never given twice either way.
    if (Save(serial, error)) {
        next_ = serial;
    }
}

}  // namespace loader
