// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The layout of a user definition image, the bytes a keypad keeps in its user memory:
//
//   global parameters record  lead, 1, 25, then 25 parameter bytes (28 bytes in all)
//   key record, per key       lead, 2, key, Level 2 flags, Level 1 flags, key again,
//                             Level 1 block, Level 2 block
//
// Every record opens with the same lead byte (the editor writes its command prefix, the
// loader's .ckd conversion 64). Key records follow in ascending key order with nothing between
// them, and the image ends where the last record ends. A level block is
//   0                          an empty level
//   n + 1, n bytes, 0          n from 1 to 99 (the length counts the closing 0)
//   n, n bytes                 n from 100 to 255
// A length of 100 is both a 99-byte macro with its closing 0 and a 100-byte macro; the walker
// takes a last byte 0 as the closing 0 (how the editor writes 99 bytes).
namespace wire {

inline constexpr int kUserImageMaxSize = 8192;
inline constexpr int kGlobalRecordSize = 28;
inline constexpr int kGlobalRecordType = 1;
inline constexpr int kGlobalParameterCount = 25;
inline constexpr int kKeyRecordType = 2;
inline constexpr int kKeyRecordHeaderSize = 6;
inline constexpr int kHighestKeyNumber = 23;
// The key counts of the two producers: the loader's .ckd conversion and the editor's export.
inline constexpr int kConvertedKeyCount = 20;
inline constexpr int kExportedKeyCount = 24;

// Flag bits of a level (Level 1 and Level 2 flags bytes).
inline constexpr uint8_t kFlagHasMacro = 0x01;
inline constexpr uint8_t kFlagAutoRepeat = 0x02;
inline constexpr uint8_t kFlagLineEditAsap = 0x04;

struct LevelBlock {
    int offset = 0;              // image offset of the length byte
    int size = 0;                // bytes of the block, length byte included
    std::vector<uint8_t> macro;  // the macro bytes, without the length byte and closing 0
};

struct KeyRecord {
    int offset = 0;  // image offset of the record lead
    int size = 0;    // bytes of the whole record
    int key = 0;     // key number (0 = first key)
    uint8_t level2Flags = 0;
    uint8_t level1Flags = 0;
    LevelBlock level1;
    LevelBlock level2;
};

struct UserImageLayout {
    std::array<uint8_t, kGlobalRecordSize> global{};  // the global record, lead included
    std::vector<KeyRecord> keys;                      // in image order
};

// Where and why an image leaves the layout.
struct LayoutProblem {
    int offset = 0;        // image offset of the byte at fault (or where a byte is missing)
    int key = -1;          // key number of the record at fault; -1 when not known
    int previousKey = -1;  // key number of the last record that was whole; -1 for none
    std::string what;      // what is wrong, as a phrase: "the image ends inside ..."

    // One line for users: "offset 234, key 3: the image ends inside the Level 2 block".
    std::string Describe() const;
};

struct UserImageWalk {
    // The records read up to the problem (all of them when there is none). global is
    // meaningful only when the image holds a whole global record.
    UserImageLayout layout;
    std::optional<LayoutProblem> problem;

    bool Ok() const { return !problem.has_value(); }
};

// Walks image by the layout above. Checks: the size (at least the global record, at most
// 8192 bytes); the global record's type and parameter count; every key record's lead (that
// of the global record), type, key numbers (0 to 23, both copies equal, ascending), flags
// (only the three flag bits) and level blocks (length within the image, closing 0 present);
// and that the image ends where its last record ends. Stops at the first problem.
UserImageWalk WalkUserImage(std::span<const uint8_t> image);

// The check made before an image is sent: the image follows the layout and is whole, that
// is, its key records are keys 0 to 19 (loader's .ckd conversion) or 0 to 23 (editor's
// export) with none missing, so an image cut at a record boundary is found too. Returns the
// first problem, or nothing for an image fit to send.
std::optional<LayoutProblem> CheckCompleteUserImage(std::span<const uint8_t> image);

}  // namespace wire
