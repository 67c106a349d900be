// SPDX-License-Identifier: GPL-3.0-or-later
#include "wire/user_image_layout.h"

#include <algorithm>

namespace wire {

namespace {

// A block whose length is 1 to 100 may end in a closing 0 that is not macro data; at exactly 100 a
// nonzero last byte is accepted as data, and longer blocks keep every byte.
constexpr int kLongestClosedBlock = 100;  // length bytes up to here count a closing 0
constexpr uint8_t kKnownFlags = kFlagHasMacro | kFlagAutoRepeat | kFlagLineEditAsap;

std::string Number(int value) {
    return std::to_string(value);
}

// Walks the image once, from the global record through the key records in order, gathering the
// layout in walk_. The first problem stops the walk, and the layout then holds every record read
// before it.
class Walker {
public:
    explicit Walker(std::span<const uint8_t> image) : image_(image) {}

    UserImageWalk Run() {
        // The whole-image checks run in this order, each reported with no key: empty, too long,
        // shorter than the global record, wrong type byte at 1, wrong parameter count at 2.
        if (image_.empty()) {
            return Fail(0, -1, "the image is empty");
        }
        if (image_.size() > static_cast<size_t>(kUserImageMaxSize)) {
            return Fail(kUserImageMaxSize, -1,
                        "the image is longer than " + Number(kUserImageMaxSize) + " bytes (" +
                            Number(static_cast<int>(image_.size())) + ")");
        }
        if (Size() < kGlobalRecordSize) {
            return Fail(Size(), -1,
                        "the image ends inside the global parameters record (" +
                            Number(kGlobalRecordSize) + " bytes)");
        }
        if (image_[1] != kGlobalRecordType) {
            return Fail(1, -1,
                        "record type " + Number(image_[1]) +
                            " where the global parameters record has type " +
                            Number(kGlobalRecordType));
        }
        if (image_[2] != kGlobalParameterCount) {
            return Fail(2, -1,
                        "parameter count " + Number(image_[2]) +
                            " where the global parameters record has " +
                            Number(kGlobalParameterCount));
        }
        // The global record is copied only after its type and count were accepted.
        std::copy_n(image_.begin(), kGlobalRecordSize, walk_.layout.global.begin());
        int offset = kGlobalRecordSize;
        // Each accepted record's size moves offset to the start of the next one; the loop ends at
        // the image's end or at the first record that fails.
        while (offset < Size()) {
            if (!ReadKeyRecord(offset)) {
                return std::move(walk_);
            }
            offset += walk_.layout.keys.back().size;
        }
        return std::move(walk_);
    }

private:
    int Size() const { return static_cast<int>(image_.size()); }

    int PreviousKey() const {
        return walk_.layout.keys.empty() ? -1 : walk_.layout.keys.back().key;
    }

    // Fail ends the walk and hands it back; Problem below records the same kind of report but
    // returns false for use inside the record readers. Both also note the last key read.
    UserImageWalk Fail(int offset, int key, std::string what) {
        walk_.problem = LayoutProblem{offset, key, PreviousKey(), std::move(what)};
        return std::move(walk_);
    }

    bool Problem(int offset, int key, std::string what) {
        walk_.problem = LayoutProblem{offset, key, PreviousKey(), std::move(what)};
        return false;
    }

    // Reads the key record at offset into the layout; false (with the problem set) when it
    // leaves the layout.
    bool ReadKeyRecord(int offset) {
        // Every key record must open with the same lead byte as the image's first byte; that
        // byte's own value is never checked.
        const uint8_t lead = image_[0];
        if (image_[offset] != lead) {
            return Problem(offset, -1,
                           "record lead " + Number(image_[offset]) +
                               " where the image's records open with " + Number(lead));
        }
        // Each header byte is bounds-checked just before it is read, so a truncated image is
        // reported at its end instead of being read past.
        if (offset + 1 >= Size()) {
            return Problem(Size(), -1, "the image ends inside a key record's header");
        }
        if (image_[offset + 1] != kKeyRecordType) {
            return Problem(offset + 1, -1,
                           "record type " + Number(image_[offset + 1]) +
                               " where a key record has type " + Number(kKeyRecordType));
        }
        if (offset + 2 >= Size()) {
            return Problem(Size(), -1, "the image ends inside a key record's header");
        }
        KeyRecord record;
        record.offset = offset;
        record.key = image_[offset + 2];
        if (record.key > kHighestKeyNumber) {
            return Problem(offset + 2, record.key,
                           "key number " + Number(record.key) + " where keys run from 0 to " +
                               Number(kHighestKeyNumber));
        }
        if (!walk_.layout.keys.empty() && record.key <= walk_.layout.keys.back().key) {
            return Problem(offset + 2, record.key,
                           "key " + Number(record.key) + " follows key " +
                               Number(walk_.layout.keys.back().key) +
                               ": key records run in ascending order");
        }
        if (offset + kKeyRecordHeaderSize > Size()) {
            return Problem(Size(), record.key, "the image ends inside the key record's header");
        }
        record.level2Flags = image_[offset + 3];
        record.level1Flags = image_[offset + 4];
        // Level 2 flags are checked first. Their offsets come from 5 - level: level 2 is at offset
        // + 3 and level 1 at offset + 4.
        for (int level = 2; level >= 1; --level) {
            const uint8_t flags = level == 2 ? record.level2Flags : record.level1Flags;
            if ((flags & ~kKnownFlags) != 0) {
                return Problem(offset + 5 - level, record.key,
                               "Level " + Number(level) + " flags " + Number(flags) +
                                   " hold bits that no level has (only 1, 2 and 4)");
            }
        }
        if (image_[offset + 5] != record.key) {
            return Problem(offset + 5, record.key,
                           "second key number " + Number(image_[offset + 5]) +
                               " differs from the first, " + Number(record.key));
        }
        // The Level 1 block starts right after the header and the Level 2 block right after Level
        // 1; if Level 1 fails, Level 2 is never read.
        if (!ReadBlock(offset + kKeyRecordHeaderSize, 1, record.key, record.level1) ||
            !ReadBlock(record.level1.offset + record.level1.size, 2, record.key, record.level2)) {
            return false;
        }
        // The record's size runs from its lead byte to the end of the Level 2 block: a record at
        // 100 whose Level 2 block starts at 150 and holds 10 bytes is 60 long.
        record.size = record.level2.offset + record.level2.size - offset;
        walk_.layout.keys.push_back(std::move(record));
        return true;
    }

    bool ReadBlock(int offset, int level, int key, LevelBlock& block) {
        const std::string name = "the Level " + Number(level) + " block";
        if (offset >= Size()) {
            return Problem(Size(), key, "the image ends before " + name);
        }
        // A block is its length byte followed by that many bytes; length 0 makes a 1-byte block
        // with an empty macro.
        const int length = image_[offset];
        block.offset = offset;
        block.size = 1 + length;
        if (offset + block.size > Size()) {
            return Problem(Size(), key,
                           "the image ends inside " + name + " (length " + Number(length) +
                               " at offset " + Number(offset) + ")");
        }
        const auto first = image_.begin() + offset + 1;
        int count = length;
        const bool closed = length > 0 && length <= kLongestClosedBlock;
        // Example: length 5 holding a b c d 0 gives the macro a b c d; length 5 ending in 7 is a
        // problem, while length 100 ending in 7 keeps all 100 bytes.
        if (closed) {
            const int last = offset + length;
            if (image_[last] == 0) {
                --count;
            } else if (length < kLongestClosedBlock) {
                return Problem(last, key,
                               name + " of length " + Number(length) + " has " +
                                   Number(image_[last]) + " where its closing 0 belongs");
            }
        }
        block.macro.assign(first, first + count);
        return true;
    }

    std::span<const uint8_t> image_;
    UserImageWalk walk_;
};

}  // namespace

// Names the key when it is known, otherwise the key read just before, otherwise the global
// parameters for offsets inside that record, as in "offset 40, key 3: ...".
std::string LayoutProblem::Describe() const {
    std::string where = "offset " + Number(offset);
    if (key >= 0) {
        where += ", key " + Number(key);
    } else if (previousKey >= 0) {
        where += ", after key " + Number(previousKey);
    } else if (offset < kGlobalRecordSize) {
        where += ", global parameters";
    }
    return where + ": " + what;
}

UserImageWalk WalkUserImage(std::span<const uint8_t> image) {
    return Walker(image).Run();
}

// A complete image must walk without a problem, hold keys 0 to n - 1 with no gap, and have one of
// the two whole-image key counts.
std::optional<LayoutProblem> CheckCompleteUserImage(std::span<const uint8_t> image) {
    UserImageWalk walk = WalkUserImage(image);
    if (walk.problem) {
        return walk.problem;
    }
    const std::vector<KeyRecord>& keys = walk.layout.keys;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Key records are strictly ascending, so the first key that differs from its index is
        // above it, and that index is the missing key: keys 0, 1, 3 report key 2.
        if (keys[i].key != static_cast<int>(i)) {
            return LayoutProblem{keys[i].offset + 2, keys[i].key, i == 0 ? -1 : keys[i - 1].key,
                                 "key " + Number(static_cast<int>(i)) +
                                     " has no record: the keys run from 0 without a gap"};
        }
    }
    const int count = static_cast<int>(keys.size());
    if (count != kConvertedKeyCount && count != kExportedKeyCount) {
        // Reported at the image's end, after the last key read, if there is one.
        return LayoutProblem{static_cast<int>(image.size()), -1, count == 0 ? -1 : count - 1,
                             "the image ends after " + Number(count) +
                                 " key records where a whole image has " +
                                 Number(kConvertedKeyCount) + " or " + Number(kExportedKeyCount)};
    }
    return std::nullopt;
}

}  // namespace wire
