// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/program_version.h"

#include <gtest/gtest.h>

namespace editor {
namespace {

// Keeps the first three dot-separated parts, passes shorter and empty strings unchanged, and
// returns NA only when no version is given.
TEST(ProgramVersionTest, KeepsThreePartsOrSaysNA) {
    EXPECT_EQ(FormatOurVersion(std::string("6.0.0.0")), "6.0.0");
    EXPECT_EQ(FormatOurVersion(std::string("10.2.13.4")), "10.2.13");
    EXPECT_EQ(FormatOurVersion(std::string("1.2")), "1.2");
    EXPECT_EQ(FormatOurVersion(std::string()), "");
    EXPECT_EQ(FormatOurVersion(std::nullopt), "NA");
}

}  // namespace
}  // namespace editor
