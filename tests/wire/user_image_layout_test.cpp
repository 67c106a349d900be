// SPDX-License-Identifier: GPL-3.0-or-later
#include "wire/user_image_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wire {
namespace {

using Bytes = std::vector<uint8_t>;

struct KeySpec {
    int key = 0;
    uint8_t level1Flags = 0;
    uint8_t level2Flags = 0;
    Bytes level1;
    Bytes level2;
};

// The length byte counts the closing 0 only below 100 bytes: 'A' becomes 2, 'A', 0; 100 'd' become
// 100 and the bytes with no 0; an empty macro is a single 0.
void AppendBlock(Bytes& image, const Bytes& macro) {
    const size_t n = macro.size();
    if (n == 0) {
        image.push_back(0);
        return;
    }
    image.push_back(static_cast<uint8_t>(n < 100 ? n + 1 : n));
    image.insert(image.end(), macro.begin(), macro.end());
    if (n < 100) {
        image.push_back(0);
    }
}

// An image built by the layout's rules, independent of the walker.
Bytes Build(uint8_t lead, const std::vector<KeySpec>& keys) {
    // The global record is 28 bytes (kGlobalRecordSize): the lead, record type 1 and parameter
    // count 25 open it.
    Bytes image = {lead, 1,  25, 200, 100, 128, 128, 128, 128, 2, 255, 1, 1, 3,
                   8,    64, 0,  0,   0,   0,   0,   0,   0,   0, 0,   0, 0, 1};
    for (const KeySpec& k : keys) {
        const auto key = static_cast<uint8_t>(k.key);
        // Each key header is 6 bytes: lead, type 2, key, Level 2 flags before Level 1 flags, then
        // the key again; with two empty blocks a record is 8 bytes.
        image.insert(image.end(), {lead, 2, key, k.level2Flags, k.level1Flags, key});
        AppendBlock(image, k.level1);
        AppendBlock(image, k.level2);
    }
    return image;
}

std::vector<KeySpec> EmptyKeys(int count) {
    std::vector<KeySpec> keys;
    for (int k = 0; k < count; ++k) {
        KeySpec spec;
        spec.key = k;
        keys.push_back(spec);
    }
    return keys;
}

Bytes Filled(size_t count, uint8_t value) {
    return Bytes(count, value);
}

TEST(UserImageLayout, ReadsBackEveryRecordAndEveryBlockLength) {
    Bytes ninetyNine = Filled(99, 'b');
    Bytes hundredEndingInZero = Filled(100, 'c');
    // Its length byte is 100, the same as 99 bytes plus 1, so the walker reads 99 'c' and the
    // final 0 as the closing byte.
    hundredEndingInZero.back() = 0;  // indistinguishable from 99 bytes and their closing 0
    const std::vector<KeySpec> keys = {
        {0, 1, 0, {'A'}, {}},
        {1, 3, 7, ninetyNine, Filled(100, 'd')},
        {2, 0, 1, {}, Filled(255, 0)},
        {3, 1, 0, hundredEndingInZero, {}},
        {23, 0, 0, {}, {}},
    };
    const Bytes image = Build('#', keys);

    const UserImageWalk walk = WalkUserImage(image);
    ASSERT_TRUE(walk.Ok()) << walk.problem->Describe();
    EXPECT_EQ(walk.layout.global[0], '#');
    EXPECT_EQ(walk.layout.global[27], 1);
    ASSERT_EQ(walk.layout.keys.size(), keys.size());
    int offset = kGlobalRecordSize;
    for (size_t i = 0; i < keys.size(); ++i) {
        const KeyRecord& record = walk.layout.keys[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(record.offset, offset);
        EXPECT_EQ(record.key, keys[i].key);
        EXPECT_EQ(record.level1Flags, keys[i].level1Flags);
        EXPECT_EQ(record.level2Flags, keys[i].level2Flags);
        // Level 1 starts right after the 6-byte header, and Level 2 right after Level 1's length
        // byte, bytes and any closing 0.
        EXPECT_EQ(record.level1.offset, offset + 6);
        EXPECT_EQ(record.level2.offset, record.level1.offset + record.level1.size);
        const Bytes expected1 = i == 3 ? Filled(99, 'c') : keys[i].level1;
        EXPECT_EQ(record.level1.macro, expected1);
        EXPECT_EQ(record.level2.macro, keys[i].level2);
        offset += record.size;
    }
    // The records must account for every byte of the image, with nothing after the last one.
    EXPECT_EQ(offset, static_cast<int>(image.size()));
}

// Each case changes a whole 24-key image; the problem names where and what.
TEST(UserImageLayout, NamesTheOffsetTheKeyAndTheFault) {
    // With 24 empty keys the image is 28 + 24 * 8 = 220 bytes.
    const Bytes whole = Build(64, EmptyKeys(24));  // key k's record starts at 28 + 8k
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        int offset;
        int key;
        int previousKey;
        const char* what;
    };
    // In the text case the first 'A' passes as the lead, so the fault is the type byte 65 at
    // offset 1.
    const std::vector<Case> cases = {
        {"empty", [](Bytes& b) { b.clear(); }, 0, -1, -1, "the image is empty"},
        {"cut in the global record", [](Bytes& b) { b.resize(20); }, 20, -1, -1,
         "inside the global parameters record"},
        {"text lines, no image", [](Bytes& b) { b.assign(100, 0x41); }, 1, -1, -1,
         "record type 65"},
        {"parameter count", [](Bytes& b) { b[2] = 24; }, 2, -1, -1, "parameter count 24"},
        {"lead of a key record", [](Bytes& b) { b[28 + 8 * 3] = 0x41; }, 52, -1, 2,
         "record lead 65 where the image's records open with 64"},
        {"type of a key record", [](Bytes& b) { b[28 + 1] = 1; }, 29, -1, -1, "record type 1"},
        {"key number beyond 23", [](Bytes& b) { b[28 + 2] = 24; }, 30, 24, -1, "key number 24"},
        {"keys out of order", [](Bytes& b) { b[28 + 8 + 2] = b[28 + 8 + 5] = 0; }, 38, 0, 0,
         "ascending"},
        {"second key number", [](Bytes& b) { b[28 + 5] = 9; }, 33, 0, -1, "second key number 9"},
        {"unknown flag bit", [](Bytes& b) { b[28 + 8 + 4] = 9; }, 40, 1, 0, "Level 1 flags 9"},
        {"block past the end", [](Bytes& b) { b[b.size() - 1] = 5; },
         static_cast<int>(whole.size()), 23, 22, "ends inside the Level 2 block"},
        {"closing 0 missing",
         [](Bytes& b) {
             // Length 2 means one macro byte at 35, so the closing 0 belongs at 36, where key 1's
             // lead 64 sits.
             b[28 + 6] = 2;  // key 0, Level 1: length 2 over its own 0 and the next byte
         },
         36, 0, -1, "where its closing 0 belongs"},
        {"cut inside a header", [](Bytes& b) { b.resize(28 + 8 * 5 + 4); }, 72, 5, 4,
         "ends inside the key record's header"},
        {"byte after the last record", [](Bytes& b) { b.push_back(64); },
         static_cast<int>(whole.size()) + 1, -1, 23, "ends inside a key record's header"},
        {"over 8192 bytes", [](Bytes& b) { b.resize(8193, 0); }, 8192, -1, -1,
         "longer than 8192 bytes"},
    };
    // Each case changes its own copy of whole, so one change never carries into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes image = whole;
        c.change(image);
        const UserImageWalk walk = WalkUserImage(image);
        ASSERT_FALSE(walk.Ok());
        EXPECT_EQ(walk.problem->offset, c.offset);
        EXPECT_EQ(walk.problem->key, c.key);
        EXPECT_EQ(walk.problem->previousKey, c.previousKey);
        EXPECT_NE(walk.problem->what.find(c.what), std::string::npos) << walk.problem->what;
        // The completeness check reports a broken layout at the same offset as the walk.
        EXPECT_EQ(CheckCompleteUserImage(image)->offset, c.offset);
    }
}

TEST(UserImageLayout, RecordsBeforeTheProblemStayReadable) {
    Bytes image = Build(64, EmptyKeys(24));
    // 28 + 24 + 7 = 59 bytes: key 3's header ends at 57, its empty Level 1 block is byte 58, and
    // Level 2 would start at 59.
    image.resize(28 + 8 * 3 + 7);
    const UserImageWalk walk = WalkUserImage(image);
    ASSERT_FALSE(walk.Ok());
    EXPECT_EQ(walk.layout.keys.size(), 3u);
    EXPECT_EQ(walk.problem->Describe(),
              "offset 59, key 3: the image ends before the Level 2 block");
}

TEST(UserImageLayout, AWholeImageHoldsKeysFromZeroToNineteenOrTwentyThree) {
    // 20 or 24 keys is whole, with either lead byte.
    EXPECT_FALSE(CheckCompleteUserImage(Build(64, EmptyKeys(20))));
    EXPECT_FALSE(CheckCompleteUserImage(Build('#', EmptyKeys(24))));

    // Cut where a record ends: the layout holds, the image is not whole.
    const Bytes cut = Build(64, EmptyKeys(9));
    EXPECT_TRUE(WalkUserImage(cut).Ok());
    const auto problem = CheckCompleteUserImage(cut);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Describe(),
              "offset 100, after key 8: the image ends after 9 key records where a whole image "
              "has 20 or 24");
    // An image with the global record and no key records is not whole either.
    EXPECT_TRUE(CheckCompleteUserImage(Build(64, {})));

    std::vector<KeySpec> gap = EmptyKeys(24);
    // Removing key 4 leaves keys ascending, so only the completeness check finds the gap, at key
    // 5's record.
    gap.erase(gap.begin() + 4);
    const auto missing = CheckCompleteUserImage(Build(64, gap));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->key, 5);
    EXPECT_NE(missing->what.find("key 4 has no record"), std::string::npos);
}

}  // namespace
}  // namespace wire
