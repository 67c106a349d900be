// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/download_history.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "loader_bench.h"
#include "tests/support/base/temp_folder.h"

namespace loader {
namespace {

using testsupport::ReadText;
using testsupport::TempFolder;
using testsupport::WriteText;

DownloadRecord Record(const std::string& image, bool ok) {
    DownloadRecord r;
    r.time = "2026-12-17T11:00:00Z";
    r.program = "kavlo";
    r.file = "/keys/\"odd\" name\n.hex";
    r.imageSha256 = image;
    r.port = "COM3";
    r.ok = ok;
    r.result = ok ? 0 : 4;
    r.reason = ok ? "" : "...USER BURN FAIL! Error # : 4";
    return r;
}

TEST(DownloadHistoryTest, AppendsWholeLinesAndSkipsDamagedOnesWithANote) {
    TempFolder dir;
    const std::string path = dir.File("data/history.jsonl");  // the folder is made
    ASSERT_TRUE(AppendDownloadRecord(path, Record("aa", true)));
    // A line cut short by a crash: the next record still starts a line of its own.
    WriteText(path, ReadText(path) + "{\"time\": \"2026");
    ASSERT_TRUE(AppendDownloadRecord(path, Record("bb", false)));
    WriteText(path, ReadText(path) + "\n[1, 2]\n{\"time\":\"x\",\"ok\":true}\n");

    const HistoryRead history = ReadDownloadHistory(path);
    ASSERT_EQ(history.records.size(), 3u);
    EXPECT_EQ(history.records[0].file, "/keys/\"odd\" name\n.hex");
    EXPECT_EQ(history.records[0].result, 0);
    EXPECT_FALSE(history.records[1].ok);
    EXPECT_EQ(history.records[1].reason, "...USER BURN FAIL! Error # : 4");
    EXPECT_EQ(history.notes,
              (std::vector<std::string>{path + ": line 2 is damaged and was skipped.",
                                        path + ": line 5 is damaged and was skipped."}));
    EXPECT_EQ(LastDownloadOf(history, "aa")->time, "2026-12-17T11:00:00Z");
    EXPECT_FALSE(LastDownloadOf(history, "cc"));
    EXPECT_TRUE(ReadDownloadHistory(dir.File("none.jsonl")).records.empty());

    // A folder that refuses the file: false with the system's reason, nothing half-written.
    const std::string locked = dir.File("locked");
    mkdir(locked.c_str(), 0500);
    std::string error;
    if (geteuid() != 0) {
        EXPECT_FALSE(AppendDownloadRecord(locked + "/history.jsonl", Record("aa", true), &error));
        EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    }
}

// The window's road: open, download, open again; each download is one line, and the second
// open says when the image was last downloaded, after the system's lines.
TEST(DownloadHistoryTest, DownloadsAreRecordedAndTheNextOpenSaysWhen) {
    LoaderBench b;
    b.WriteIniPort(3);
    // A whole image of 24 empty keys, as the editor exports an empty definition.
    std::vector<uint8_t> image = {0x40, 1,  25, 200, 100, 128, 128, 128, 128, 2, 255, 1, 0, 3,
                                  8,    64, 0,  0,   0,   0,   0,   0,   0,   0, 0,   0, 0, 1};
    for (uint8_t key = 0; key < 24; ++key) {
        image.insert(image.end(), {0x40, 2, key, 0, 0, key, 0, 0});
    }
    const std::string hex = b.WriteHex("defs.hex", image);
    b.commands.OpenCommandLine({hex});
    EXPECT_EQ(b.view.log.find("last downloaded"), std::string::npos);
    b.commands.Identify();
    ASSERT_EQ(b.commands.Download().ResultNumber(), 0);

    const HistoryRead history = ReadDownloadHistory(HistoryPath(b.DataFolder()));
    ASSERT_EQ(history.records.size(), 1u);
    const DownloadRecord& r = history.records[0];
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.program, "kavlo");
    EXPECT_EQ(r.file, hex);
    EXPECT_EQ(r.fileType, kFileHex);
    EXPECT_EQ(r.port, "COM3");
    EXPECT_EQ(r.portPath, "/dev/ttyS2");
    EXPECT_EQ(r.device.substr(0, 2), "R ");
    EXPECT_EQ(r.imageSha256.size(), 64u);
    // The record's whole shape, as a --repeat log and download --json have it too.
    EXPECT_TRUE(r.time.ends_with("Z")) << r.time;
    EXPECT_FALSE(r.unit);
    ASSERT_TRUE(r.durationMs && r.expectedMs);
    EXPECT_GT(*r.durationMs, 0);
    ASSERT_TRUE(b.commands.LastRecord());
    const std::string line = DownloadRecordLine(*b.commands.LastRecord());
    for (const char* field :
         {"\"station\":\"\"", "\"operator\":\"\"", "\"unit\":null",
          "\"identity\":{\"portOpened\":true", "\"verdict\":\"PASS\"", "\"totalMs\":null"}) {
        EXPECT_NE(line.find(field), std::string::npos) << field << " in " << line;
    }

    b.view.log.clear();
    ASSERT_TRUE(b.commands.OpenFile([&](const std::string&) { return hex; }));
    const size_t read = b.view.log.find("\r\n...File read successfully.");
    const size_t ours =
        b.view.log.find("\r\n(This image was last downloaded " + r.time + " to COM3: success.)");
    ASSERT_NE(ours, std::string::npos) << b.view.log;
    EXPECT_LT(read, ours);
    // The system's next text, which goes on the line before it, starts on a line of its own.
    b.commands.Identify();
    EXPECT_NE(b.view.log.find("success.)\r\nReading KAVLO.INI:"), std::string::npos) << b.view.log;

    // A download that fails is recorded too.
    b.device.Unplug();
    b.commands.Download();
    const HistoryRead after = ReadDownloadHistory(HistoryPath(b.DataFolder()));
    ASSERT_EQ(after.records.size(), 2u);
    EXPECT_FALSE(after.records[1].ok);
    EXPECT_FALSE(after.records[1].reason.empty());
}

}  // namespace
}  // namespace loader
