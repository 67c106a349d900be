// SPDX-License-Identifier: GPL-3.0-or-later
// kavlo-cli read and pack-upg as a script runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "tests/loader_files/upgrade_test_records.h"
#include "tests/support/base/child_process.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/base/user_images.h"

namespace {

using loader::test::HexRecord;
using loader::test::kEndRecord;

using CliRun = testsupport::ProgramRun;

// Runs kavlo-cli with args, stdout and stderr caught in files of dir.
CliRun KavloCli(const testsupport::TempFolder& dir, std::vector<std::string> args) {
    // The binary goes first so the vector becomes the child's whole argv; args is taken by value,
    // so the caller's list stays as it was.
    args.insert(args.begin(), KAVLO_CLI);
    return testsupport::RunProgram(args, dir.File(""));
}

// Reads one file of each of three kinds and checks the JSON. A .HEX with the lines "0A" and "c8"
// gives bytes 2 and image "0ac8", so both cases of hex digit come out lower case. The read log is
// also echoed on stderr.
TEST(KavloCliRead, JsonForEachKind) {
    testsupport::TempFolder dir;
    // Lines end in CR LF here because the LF-only file in the next test is refused.
    const std::string hex = dir.Write("KEYS.HEX", "\"0A\"\r\n\"c8\"\r\n");
    CliRun r = KavloCli(dir, {"read", hex, "--json"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out,
              "{\"ok\":true,\"error\":null,\"errorKind\":null,\"warnings\":[],\"fileType\":1,"
              "\"fileTypeName\":\"hex\","
              "\"result\":0,\"log\":\"\\r\\n...File read successfully.\",\"bytes\":2,"
              "\"image\":\"0ac8\"}\n");
    EXPECT_EQ(r.err, "\r\n...File read successfully.\n");

    // --json comes before the command here and after it above, so both places are accepted.
    r = KavloCli(dir,
                 {"--json", "read", dir.Write("t.rom", "[ADVANCED_PARAMETERS]\nHostType=7\n")});
    EXPECT_EQ(r.exitCode, 0);
    // The ROM sections are checked only by string length and the first eight characters of nv,
    // which pins the layout without spelling out whole sections. hostType 7 is the HostType line
    // of the file.
    auto rom = nlohmann::json::parse(r.out)["rom"];
    EXPECT_EQ(rom["advanced"].get<std::string>().size(), 256u);
    EXPECT_EQ(rom["nv"].get<std::string>().substr(0, 8), "15eec864");
    EXPECT_EQ(rom["keyAttributes"].get<std::string>().size(), 1024u);
    EXPECT_EQ(rom["keyData"].get<std::string>().size(), 8192u);
    EXPECT_EQ(rom["screens"].get<std::string>().size(), 1024u);
    EXPECT_EQ(rom["hostType"], 7);

    // Builds 512 space-separated numbers: 1 at indices 105, 122 and 140, 2 at 106, 3 at 123, 6 at
    // 142, and 0 everywhere else. The log below shows what the reader makes of them. With only
    // three numbers the read fails, as the next test shows.
    std::string scn;
    for (int i = 0; i < 512; ++i) {
        const bool required = i == 105 || i == 122 || i == 140;
        scn += std::to_string(required ? 1 : i == 106 ? 2 : i == 123 ? 3 : i == 142 ? 6 : 0) + " ";
    }
    r = KavloCli(dir, {"read", "--json", dir.Write("s.scn", scn)});
    EXPECT_EQ(r.exitCode, 0);
    auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["fileType"], 5);
    EXPECT_EQ(json["scanner"].get<std::string>().size(), 1026u);
    EXPECT_EQ(json["log"],
              "\r\nSTX OK. ETX OK.\r\nTerminator = None\r\nInterleaved 2 of 5 DISABLED."
              "\r\n...File read successfully.");
}

// A failed read exits 3 while the JSON result keeps the reader's own status: 3 for a too-short
// .scn and 5 for LF-only lines. A missing file argument is a usage error instead and exits 2.
TEST(KavloCliRead, FailuresExitWithTheFileStatus) {
    testsupport::TempFolder dir;
    const std::string shortScn = dir.Write("short.scn", "1 2 3");
    CliRun r = KavloCli(dir, {"read", shortScn, "--json"});
    EXPECT_EQ(r.exitCode, 3);
    nlohmann::json json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["fileType"], 5);
    EXPECT_EQ(json["result"], 3);
    const std::string problem =
        "Cannot read \"" + shortScn + "\": cannot be read as Scanner Configuration File (.SCN)";
    // The log closes with the same text as error, after " ===> " and with a full stop added.
    EXPECT_EQ(json["log"], "\r\nFile too short!\r\n...File read failed.\r\n ===> " + problem + ".");
    EXPECT_EQ(json["error"], problem);

    // A download file whose CR LF became LF on its way: no bytes made up, the reason told.
    const std::string lf = dir.Write("lf.hex", "\"40\"\n\"01\"\n\"19\"\n");
    r = KavloCli(dir, {"read", lf, "--json"});
    EXPECT_EQ(r.exitCode, 3);
    json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["result"], 5);
    // A failed read puts no image in the JSON, so partial bytes cannot be taken for a result.
    EXPECT_FALSE(json.contains("image"));
    EXPECT_TRUE(json["error"].get<std::string>().starts_with(
        "Cannot read \"" + lf + "\": line 1 ends in LF alone, not CR LF"))
        << r.out;

    // An empty .txt is refused as not a device file. The output has fileType 0, an empty type name
    // and errorKind "file", and it has no result field at all.
    const std::string notes = dir.Write("notes.txt", "");
    r = KavloCli(dir, {"read", notes, "--json"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out,
              "{\"ok\":false,\"error\":\"Cannot read \\\"" + notes +
                  "\\\": not a device file (.hex .ckd .rom .upg or .scn)\",\"errorKind\":\"file\","
                  "\"warnings\":[],"
                  "\"fileType\":0,\"fileTypeName\":\"\",\"log\":\"\\r\\nINVALID FILE TYPE.\"}\n");

    // Without --json the reason closes the output.
    r = KavloCli(dir, {"read", dir.File("gone.rom")});
    // find is used because the system's reason, after the "kavlo-cli: " prefix, may follow other
    // stderr output.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("kavlo-cli: Cannot read \"" + dir.File("gone.rom") +
                         "\": No such file or directory\n"),
              std::string::npos)
        << r.err;
    // read with no file is a usage error, so it exits 2 and not the file status 3.
    r = KavloCli(dir, {"read"});
    EXPECT_EQ(r.exitCode, 2);
}

// Packs a small firmware HEX into an .upg and reads it back, then changes one character and
// expects the read to fail.
TEST(KavloCliPackUpg, BuildsAFileThatReadsBack) {
    testsupport::TempFolder dir;
    // The version expected below, 0x56, is the byte placed at 0x3FFF. The title given to pack-upg
    // comes back as the first line of the log.
    const std::string firmware =
        dir.Write("fw.hex", HexRecord(0x1000, {1, 2, 3}) + HexRecord(0x3FFF, {0x56}) +
                                HexRecord(0x7E00, {9}) + kEndRecord);
    const std::string upg = dir.File("fw.upg");
    CliRun r = KavloCli(dir, {"pack-upg", firmware, "--title", "Terminal 5.6", "-o", upg});
    // ASSERT stops here because the read-back below means nothing without the packed file.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = KavloCli(dir, {"read", upg, "--json"});
    EXPECT_EQ(r.exitCode, 0);
    auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["result"], 0);
    EXPECT_EQ(json["upgrade"]["version"], 0x56);
    EXPECT_EQ(json["upgrade"]["needsNewBootloader"], true);
    // The flash string has a fixed length of 128000 characters, although only five bytes were
    // given.
    EXPECT_EQ(json["upgrade"]["flash"].get<std::string>().size(), 128000u);
    EXPECT_EQ(json["log"],
              "\r\n...Terminal 5.6\r\n...File read successfully. New version will be: 5.6x.");

    // One byte changed in a record: the record checksum no longer holds.
    std::string text = testsupport::ReadText(upg);
    // find(':') is the start of the first record. Nine characters on is its first data digit,
    // after the colon and the eight digits of byte count, address and record type. Swapping '0'
    // and '1' there changes the data but leaves the stored checksum as it was.
    const size_t data = text.find(':') + 9;
    text[data] = text[data] == '0' ? '1' : '0';
    r = KavloCli(dir, {"read", dir.Write("changed.upg", text), "--json"});
    EXPECT_EQ(r.exitCode, 3);
    // Result 4 is the reader's status for the broken checksum, while the exit code stays 3 as for
    // the file failures above.
    EXPECT_EQ(nlohmann::json::parse(r.out)["result"], 4);
}

// Each case must fail and leave no out.upg behind. Data at 0x0F00, data at 0xFA00, and a HEX with
// no end record all exit 3; a 126-character title is a usage error and exits 2.
TEST(KavloCliPackUpg, RefusesBadInputAndWritesNothing) {
    testsupport::TempFolder dir;
    const std::string out = dir.File("out.upg");
    struct Case {
        std::string firmware;
        std::string title;
        int exitCode;
    };
    const Case cases[] = {
        {HexRecord(0x0F00, {1}) + kEndRecord, "T", 3},
        {HexRecord(0xFA00, {1}) + kEndRecord, "T", 3},
        {HexRecord(0x1000, {1}), "T", 3},
        {HexRecord(0x1000, {1}) + kEndRecord, std::string(126, 'x'), 2},
    };
    // fw.hex and out.upg are reused on every pass. The exists check holds because no pass wrote
    // out.upg, not because a file was removed.
    for (const Case& c : cases) {
        CliRun r = KavloCli(
            dir, {"pack-upg", dir.Write("fw.hex", c.firmware), "--title", c.title, "-o", out});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Every command opens a user's file the same way: the system's reason, one size limit, and
// a file too big is refused before it is read.
TEST(KavloCliFiles, EveryCommandGivesTheSystemsReason) {
    testsupport::TempFolder dir;
    const std::string missing = dir.File("gone.hex");
    // A directory with a .hex name passes the kind check by name, so the open itself fails with
    // the system's "Is a directory".
    const std::string folder = dir.File("folder.hex");
    std::filesystem::create_directory(folder);
    const std::string big = dir.File("big.hex");
    { std::ofstream(big) << "\"00\"\r\n"; }
    std::filesystem::resize_file(big, 100u * 1024 * 1024);  // sparse: takes no room
    // A valid 220-byte user image is the partner for diff, so only the other operand fails.
    const std::string ok =
        dir.Write("ok.hex", testsupport::HexFileText(testsupport::WholeUserImage(220)));
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const Case cases[] = {
        {{"read", missing}, "No such file or directory"},
        {{"show", missing}, "No such file or directory"},
        {{"diff", missing, ok}, "No such file or directory"},
        {{"pack-upg", missing, "--title", "T", "-o", dir.File("x.upg")},
         "No such file or directory"},
        {{"read", folder}, "Is a directory"},
        {{"show", folder}, "Is a directory"},
        {{"read", big}, "larger than 16 MB"},
        {{"show", big}, "larger than 16 MB"},
        {{"diff", ok, big}, "larger than 16 MB"},
    };
    for (const Case& c : cases) {
        // Names the command and its first file, so a failing case can be told apart from the
        // others.
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        std::vector<std::string> args = c.args;
        // --json goes in front of every command, so each case is checked in its JSON form.
        args.insert(args.begin(), "--json");
        CliRun r = KavloCli(dir, args);
        // diff exits 2 on these failures, where the other commands exit 3.
        EXPECT_EQ(r.exitCode, c.args.front() == "diff" ? 2 : 3) << r.err;
        const auto json = nlohmann::json::parse(r.out);
        EXPECT_EQ(json["errorKind"], "file");
        const std::string error = json["error"].get<std::string>();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("Cannot read \""), std::string::npos) << error;
        // stderr must end with the JSON error text, after a prefix ending in ": ".
        EXPECT_TRUE(r.err.ends_with(": " + error + "\n")) << r.err;
    }
}

}  // namespace
