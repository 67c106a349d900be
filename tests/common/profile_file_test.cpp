// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/profile_file.h"

#include <gtest/gtest.h>

namespace common {
namespace {

// A literal's bytes, NULs included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

ProfileFile FromText(const std::string& text) {
    ProfileFile f;
    f.SetText(text);
    return f;
}

TEST(ProfileFileTest, MatchesNamesWithoutCaseAndFirstWins) {
    ProfileFile f = FromText(
        "[Com Port Configuration]\r\n"
        "  ComPort =  3  \r\n"
        "comport=9\r\n"
        "[com port configuration]\r\n"
        "BaudRate=19200\r\n");
    EXPECT_EQ(f.ReadInteger("COM PORT CONFIGURATION", "COMPORT", 0), 3);
    // Only the first matching section is searched.
    EXPECT_EQ(f.ReadInteger("Com Port Configuration", "BaudRate", 9600), 9600);
    EXPECT_EQ(f.ReadString("Com Port Configuration", "comport", "x"), "3");
    EXPECT_FALSE(f.ValueExists("Other", "ComPort"));
}

TEST(ProfileFileTest, IntegerRules) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12},
        {" -7 ", -7},
        {"+5", 5},
        {"0x1F", 31},
        {"$ff", 255},
        {"12abc", 99},
        {"", 99},
        {"0x", 99},
        {"2147483647", 2147483647},
        {"2147483648", 99},
        {"-2147483648", -2147483648},
        {"0xFFFFFFFF", -1},
        {"1.5", 99},
        {"- 1", 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseProfileInteger(c.text, 99), c.expected) << c.text;
    }
}

TEST(ProfileFileTest, WritesInPlaceAppendKeysAndSectionsAndKeepEverythingElse) {
    ProfileFile f = FromText(
        "; comment\r\n"
        "[A]\r\n"
        "x=1\r\n"
        "\r\n"
        "[B]\r\n"
        "y=2\r\n");
    f.WriteString("a", "X", "10");
    f.WriteInteger("A", "z", 3);
    f.WriteBool("C", "flag", true);
    EXPECT_EQ(f.Text(),
              "; comment\r\n"
              "[A]\r\n"
              "x=10\r\n"
              "z=3\r\n"
              "\r\n"
              "[B]\r\n"
              "y=2\r\n"
              "\r\n"
              "[C]\r\n"
              "flag=1\r\n");
    EXPECT_EQ(f.ReadSections(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(f.ReadSectionKeys("a"), (std::vector<std::string>{"x", "z"}));
}

TEST(ProfileFileTest, KeepsUnixLineEndsOfAnExistingFile) {
    ProfileFile f = FromText("[A]\nx=1\n");
    f.WriteString("A", "y", "2");
    EXPECT_EQ(f.Text(), "[A]\nx=1\ny=2\n");
}

TEST(ProfileFileTest, ByteOrderMarkAndLineEnds) {
    struct Case {
        std::string text;
        const char* what;
    } cases[] = {
        {"\xEF\xBB\xBF[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "UTF-8 mark"},
        {"[A]\rx=1\r[B]\ry=2\r", "CR only"},
        {"[A]\nx=1\r\n[B]\ry=2", "mixed, no end"},
    };
    for (const Case& c : cases) {
        ProfileFile f = FromText(c.text);
        EXPECT_EQ(f.ReadSections(), (std::vector<std::string>{"A", "B"})) << c.what;
        EXPECT_EQ(f.ReadInteger("A", "x", 0), 1) << c.what;
        EXPECT_EQ(f.ReadInteger("B", "y", 0), 2) << c.what;
        EXPECT_FALSE(f.IsUtf16()) << c.what;
    }
    // Written back with the mark and the line ends the file had.
    ProfileFile bom = FromText(cases[0].text);
    bom.WriteString("A", "z", "3");
    EXPECT_EQ(bom.Text(), "\xEF\xBB\xBF[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=2\r\n");
    ProfileFile cr = FromText(cases[1].text);
    cr.WriteString("B", "z", "3");
    EXPECT_EQ(cr.Text(), "[A]\rx=1\r[B]\ry=2\rz=3\r");
}

TEST(ProfileFileTest, RewriteKeepsEveryOtherByte) {
    // Each line keeps its own end, a last line without one stays so, and only the written
    // line changes.
    const std::string text = "; top\n[A]\r\nx = 1\r\n\r\n[B]\ry=2";
    ProfileFile f = FromText(text);
    EXPECT_EQ(f.Text(), text);
    f.WriteString("a", "X", "5");
    EXPECT_EQ(f.Text(), "; top\n[A]\r\nx=5\r\n\r\n[B]\ry=2");
    // A line added after the last one gives that one the file's first line end.
    f.WriteString("B", "z", "3");
    EXPECT_EQ(f.Text(), "; top\n[A]\r\nx=5\r\n\r\n[B]\ry=2\nz=3\n");
}

TEST(ProfileFileTest, LongSectionsAndManySectionsFollowTheSameRules) {
    // Enough keys for the section to be searched through its index, with a duplicate and
    // names in other cases; and sections repeated among many.
    std::string text = "[Big]\r\n";
    for (int i = 0; i < 40; ++i) {
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    }
    text += "K7=duplicate\r\n\r\n";
    for (int i = 0; i < 200; ++i) {
        text += "[S" + std::to_string(i % 100) + "]\r\nv=" + std::to_string(i) + "\r\n";
    }
    ProfileFile f = FromText(text);
    EXPECT_EQ(f.ReadInteger("BIG", "K7", -1), 7);
    EXPECT_EQ(f.ReadInteger("big", "k39", -1), 39);
    EXPECT_FALSE(f.ValueExists("Big", "k40"));
    // The first of two sections of a name is the one searched; both are listed once.
    EXPECT_EQ(f.ReadInteger("s5", "v", -1), 5);
    const std::vector<std::string> sections = f.ReadSections();
    ASSERT_EQ(sections.size(), 101u);
    EXPECT_EQ(sections[1], "S0");
    EXPECT_EQ(sections[100], "S99");

    f.WriteInteger("Big", "k40", 40);
    f.WriteInteger("Big", "K3", 33);
    EXPECT_EQ(f.ReadInteger("Big", "k40", -1), 40);
    EXPECT_EQ(f.ReadInteger("Big", "k3", -1), 33);
    EXPECT_EQ(f.ReadSectionKeys("Big").size(), 42u);
    // The new key goes before the blank line that ends the section.
    EXPECT_NE(f.Text().find("K7=duplicate\r\nk40=40\r\n\r\n[S0]"), std::string::npos);

    f.EraseSection("s0");
    EXPECT_FALSE(f.SectionExists("S0"));
    EXPECT_EQ(f.ReadInteger("S1", "v", -1), 1);
    EXPECT_EQ(f.ReadSections().size(), 100u);
    f.WriteInteger("S0", "v", 0);
    EXPECT_EQ(f.ReadSections().back(), "S0");
}

TEST(ProfileFileTest, Utf16TextIsRecognisedAndReadsAsNothing) {
    for (const std::string& text : {Bytes("\xFF\xFE[\0A\0]\0\r\0\n\0x\0=\0\x31\0"),
                                    Bytes("\xFE\xFF\0[\0A\0]"), Bytes("[\0A\0]\0\r\0\n\0")}) {
        ProfileFile f = FromText(text);
        EXPECT_TRUE(f.IsUtf16());
        EXPECT_TRUE(f.ReadSections().empty());
    }
    EXPECT_FALSE(FromText(Bytes("[A]\0x=1")).IsUtf16());
}

TEST(ProfileFileTest, EraseSectionRemovesItsKeys) {
    ProfileFile f = FromText("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    f.EraseSection("a");
    EXPECT_FALSE(f.SectionExists("A"));
    EXPECT_EQ(f.ReadInteger("B", "y", 0), 2);
}

}  // namespace
}  // namespace common
