// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

// Each digest is the expected lowercase hex of the full input; the failure message shows the input
// size rather than the text.
TEST(Sha256, KnownDigests) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sha256Hex(c.input), c.digest) << c.input.size();
    }
}

TEST(Sha256, PiecesGiveTheSameDigestAsTheWhole) {
    const std::string text(300, 'x');
    Sha256 hash;
    // The first call leaves one byte short of a 64-byte block, the second completes it, and the
    // third spans several blocks, so buffering across calls is exercised.
    hash.Update(std::string_view(text).substr(0, 63));
    hash.Update(std::string_view(text).substr(63, 1));
    hash.Update(std::string_view(text).substr(64));
    std::string hex;
    // Each byte becomes two lowercase hex digits, high nibble first, matching Sha256Hex's form.
    for (uint8_t byte : hash.Finish()) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    EXPECT_EQ(hex, Sha256Hex(text));
}

}  // namespace
}  // namespace common
