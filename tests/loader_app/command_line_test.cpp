// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/command_line.h"

#include <gtest/gtest.h>

namespace loader {
namespace {

// Quotes wrapping an argument are removed while the spaces inside stay; unquoted arguments pass
// through unchanged, each as its own entry.
TEST(CommandLineTest, ArgvDropsQuoteCharacters) {
    EXPECT_EQ(ArgumentsFromArgv({"\"/home/u/My Files/defs.hex\""}),
              std::vector<std::string>{"/home/u/My Files/defs.hex"});
    EXPECT_EQ(ArgumentsFromArgv({"/a b.hex", "c"}), (std::vector<std::string>{"/a b.hex", "c"}));
}

}  // namespace
}  // namespace loader
