// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/typed_key_codes.h"

#include <array>
#include <string_view>

namespace editor {

namespace {

struct KeyChars {
    int keyCode;
    std::string_view chars;  // what the key types, without and with Shift
};

// Main-keyboard keys of a US layout (scan code set 1).
constexpr KeyChars kKeys[] = {
    {2, "1!"},  {3, "2@"},   {4, "3#"},  {5, "4$"},  {6, "5%"},  {7, "6^"},  {8, "7&"},
    {9, "8*"},  {10, "9("},  {11, "0)"}, {12, "-_"}, {13, "=+"}, {16, "qQ"}, {17, "wW"},
    {18, "eE"}, {19, "rR"},  {20, "tT"}, {21, "yY"}, {22, "uU"}, {23, "iI"}, {24, "oO"},
    {25, "pP"}, {26, "[{"},  {27, "]}"}, {30, "aA"}, {31, "sS"}, {32, "dD"}, {33, "fF"},
    {34, "gG"}, {35, "hH"},  {36, "jJ"}, {37, "kK"}, {38, "lL"}, {39, ";:"}, {40, "'\""},
    {41, "`~"}, {43, "\\|"}, {44, "zZ"}, {45, "xX"}, {46, "cC"}, {47, "vV"}, {48, "bB"},
    {49, "nN"}, {50, "mM"},  {51, ",<"}, {52, ".>"}, {53, "/?"}, {57, " "},
};

std::array<int, 128> BuildTable() {
    std::array<int, 128> table{};
    for (const KeyChars& k : kKeys) {
        for (char c : k.chars) {
            table[static_cast<unsigned char>(c)] = k.keyCode;
        }
    }
    // The numeric keypad's keys: their codes type these characters whatever the modifiers.
    table['*'] = 55;
    table['+'] = 78;
    table['\t'] = 15;
    table['\r'] = 28;
    table[27] = 1;
    return table;
}

}  // namespace

int KeyCodeForTypedChar(int charCode) {
    static const std::array<int, 128> kTable = BuildTable();
    if (charCode < 0 || charCode >= 128) {
        return 0;
    }
    return kTable[static_cast<size_t>(charCode)];
}

}  // namespace editor
