// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sim/control_channel.h"
#include "sim/control_commands.h"
#include "tests/support/base/temp_folder.h"

namespace sim::test {
namespace {

namespace fs = std::filesystem;

// Run splits the line on whitespace, picks the handler by the first word and passes it the
// remaining words. It returns the handler's text, an empty string for a blank line, and for an
// unknown word an error followed by each usage line, indented two spaces, in Add order. Example: "
// replug   250 " calls replug with {"250"}.
TEST(ControlCommands, RunsTheCommandNamedByTheFirstWord) {
    ControlCommands commands;
    std::vector<std::string> seen;
    commands.Add("replug", "replug [MS]", [&](const std::vector<std::string>& args) {
        seen = args;
        return args.size() > 1 ? std::string("too many") : std::string();
    });
    commands.Add("press", "press KEY",
                 [](const std::vector<std::string>&) { return std::string(); });

    EXPECT_EQ(commands.Run("  replug   250 "), "");
    EXPECT_EQ(seen, std::vector<std::string>{"250"});
    EXPECT_EQ(commands.Run("replug 1 2"), "too many");
    EXPECT_EQ(commands.Run(""), "");
    const std::string unknown = commands.Run("unplugg");
    EXPECT_NE(unknown.find("unknown control command \"unplugg\""), std::string::npos);
    EXPECT_NE(unknown.find("  replug [MS]\n  press KEY\n"), std::string::npos);
}

// Open makes a FIFO with mode 0600. TakeLines returns only complete lines, dropping a trailing CR
// and empty lines. It holds a partial tail such as "rep" until a later writer completes it as
// "replug 200".
TEST(ControlChannel, ReadsWholeLinesFromWritersThatComeAndGo) {
    testsupport::TempFolder dir;
    const std::string path = dir.File("ctl");
    {
        ControlChannel channel;
        std::string error;
        ASSERT_TRUE(channel.Open(path, error)) << error;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // Each call is a separate writer that opens, writes and closes, so the channel sees
        // writers come and go.
        auto write = [&](const std::string& text) {
            int fd = open(path.c_str(), O_WRONLY);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
            close(fd);
        };
        write("unplug\r\n\nrep");
        EXPECT_EQ(channel.TakeLines(), std::vector<std::string>{"unplug"});
        write("lug 200\n");
        EXPECT_EQ(channel.TakeLines(), std::vector<std::string>{"replug 200"});
        EXPECT_TRUE(channel.TakeLines().empty());  // no end of file after the writer left
    }
    // A pipe the channel created is removed with it, while an existing regular file is refused and
    // left in place.
    EXPECT_FALSE(fs::exists(path));  // removed with the channel

    std::ofstream(path) << "not a pipe";
    ControlChannel channel;
    std::string error;
    EXPECT_FALSE(channel.Open(path, error));
    EXPECT_NE(error.find("not a named pipe"), std::string::npos);
    EXPECT_TRUE(fs::exists(path));  // somebody else's file stays
}

}  // namespace
}  // namespace sim::test
