// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/typed_key_codes.h"

#include <gtest/gtest.h>

#include "editor/model/key_translation.h"

namespace editor {
namespace {

TEST(TypedKeyCodesTest, MapsCharactersToTheKeysThatTypeThem) {
    const struct {
        int ch;
        int keyCode;
    } cases[] = {
        {'!', 2},  {'@', 3},  {'2', 3},  {'A', 30}, {'a', 30}, {'"', 40},  {'\'', 40},
        {' ', 57}, {'*', 55}, {'+', 78}, {'=', 13}, {'8', 9},  {'\t', 15}, {'\r', 28},
        {27, 1},   {'~', 41}, {'|', 43}, {'?', 53}, {0, 0},    {8, 0},     {10, 0},
        {127, 0},  {128, 0},  {233, 0},  {-1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyCodeForTypedChar(c.ch), c.keyCode) << "char " << c.ch;
    }
}

// Every printable character comes back unchanged through the key translation table, shifted
// or not: the key found is one that types it.
TEST(TypedKeyCodesTest, EveryPrintableCharacterIsTypedByItsKey) {
    for (int ch = 32; ch <= 126; ++ch) {
        const int key = KeyCodeForTypedChar(ch);
        ASSERT_GT(key, 0) << "char " << ch;
        EXPECT_TRUE(KeyAsciiCode(key, false) == ch || KeyAsciiCode(key, true) == ch)
            << "char " << ch << " key " << key;
    }
}

}  // namespace
}  // namespace editor
