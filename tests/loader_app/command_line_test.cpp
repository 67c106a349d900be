// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/command_line.h"

#include <gtest/gtest.h>

namespace loader {
namespace {

TEST(CommandLineTest, SplitsAtBlanksAndKeepsQuotedBlanks) {
    struct Case {
        const char* text;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"C:\\Macro_Files\\defs.hex", {"C:\\Macro_Files\\defs.hex"}},
        // Unquoted blanks split the path: several arguments.
        {"C:\\My Files\\defs.hex", {"C:\\My", "Files\\defs.hex"}},
        // As the editor passes it: quoted, the quotes are not part of the argument.
        {"\"C:\\My Files\\defs.hex\"", {"C:\\My Files\\defs.hex"}},
        {"  a\tb\r\nc ", {"a", "b", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
    }
}

TEST(CommandLineTest, ArgvDropsQuoteCharacters) {
    EXPECT_EQ(ArgumentsFromArgv({"\"/home/u/My Files/defs.hex\""}),
              std::vector<std::string>{"/home/u/My Files/defs.hex"});
    EXPECT_EQ(ArgumentsFromArgv({"/a b.hex", "c"}), (std::vector<std::string>{"/a b.hex", "c"}));
}

}  // namespace
}  // namespace loader
