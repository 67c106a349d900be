// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/user_image_download.h"

#include <gtest/gtest.h>

#include "sim_link_fixture.h"
#include "wire/device_commands.h"

namespace loader {
namespace {

using sim::FaultKind;
using testing::EndsWith;
using testing::Wire;

std::vector<uint8_t> PatternImage(int length) {
    std::vector<uint8_t> image(length);
    for (int i = 0; i < length; ++i) {
        image[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return image;
}

const std::vector<uint8_t> kHead =
    Wire()({0x40, 0x10})({0x40, 0x43})("@CReceiving data: ")({0x40, 0x45, 0x01});
const std::vector<uint8_t> kTail =
    Wire()({0x40, 0x45, 0x00})({0x40, 0x43})("Load Complete!")({0x40, 0x04});

class UserDownload : public testing::SimLink {
protected:
    UserDownloadResult Download(const std::vector<uint8_t>& image) {
        return DownloadUserImage(*transport_, log_, image.data(), static_cast<int>(image.size()));
    }
};

TEST_F(UserDownload, ImageArrivesByteByByteInEchoMode) {
    for (int length : {300, 0}) {
        Start();
        log_.Clear();
        const auto image = PatternImage(length);
        EXPECT_EQ(Download(image), UserDownloadResult::kOk) << length;

        std::vector<uint8_t> expected = kHead;
        expected.insert(expected.end(), image.begin(), image.end());
        expected.insert(expected.end(), kTail.begin(), kTail.end());
        EXPECT_EQ(Written(), expected) << length;
        EXPECT_EQ(device_->Memory().User(), image) << length;
        EXPECT_EQ(log_.Calls(), length);
        EXPECT_EQ(log_.Text(), "");
        EXPECT_FALSE(device_->EchoMode());
        EXPECT_EQ(device_->Restarts(), 1);
        ExpectClosed();
    }
}

TEST_F(UserDownload, PacingWithDownloadDelay) {
    settings_.DownloadDelay = common::DownloadDelay::Clamped(50);
    Start();
    ASSERT_EQ(Download(PatternImage(3)), UserDownloadResult::kOk);
    const auto& writes = port_->Writes();
    // Header: 2 + 2 paced bytes, then the 18-byte text, which takes 18 x 60 ms.
    ASSERT_GE(writes.size(), 4u + 18 + 3 + 3);
    EXPECT_EQ(writes[4].bytes, std::vector<uint8_t>{'@'});
    EXPECT_EQ(writes[22].timeMs - writes[4].timeMs, 1080);
    // Each image byte is followed by 10 ms plus the delay, counted from its write although
    // its echo is read meanwhile.
    const size_t firstImage = 4 + 18 + 3;
    for (size_t i = firstImage; i + 1 < firstImage + 3; ++i) {
        EXPECT_EQ(writes[i + 1].timeMs - writes[i].timeMs, 60) << i;
    }
}

// A window draws its bar while the byte's pause runs: a log that takes 4 ms a step (a slow
// window) makes the transfer no longer, and still sees one step per byte.
TEST_F(UserDownload, SlowProgressCostsTheTransferNoTime) {
    class SlowLog : public common::ProgressLog {
    public:
        explicit SlowLog(common::VirtualClock& clock) : clock_(clock) {}
        void LogProgress(const std::string& text) override {
            steps += text.empty() ? 1 : 0;
            clock_.Sleep(4);
        }
        int steps = 0;

    private:
        common::VirtualClock& clock_;
    };
    const auto image = PatternImage(200);
    Start();
    const int64_t start = clock_.NowMs();
    ASSERT_EQ(Download(image), UserDownloadResult::kOk);
    const int64_t quick = clock_.NowMs() - start;

    Start();
    SlowLog slow(clock_);
    const int64_t slowStart = clock_.NowMs();
    ASSERT_EQ(DownloadUserImage(*transport_, slow, image.data(), 200), UserDownloadResult::kOk);
    EXPECT_EQ(clock_.NowMs() - slowStart, quick);
    EXPECT_EQ(slow.steps, 200);
}

TEST_F(UserDownload, LateEchoIsWaitedFor) {
    // A busy machine can hold an echo back far beyond the quick wait; the byte arrived.
    AddEchoFault(FaultKind::kLateReply, 5, -1, 1500);
    Start();
    const auto image = PatternImage(20);
    EXPECT_EQ(Download(image), UserDownloadResult::kOk);
    EXPECT_EQ(log_.Text(), "");
    EXPECT_EQ(device_->Memory().User(), image);
    EXPECT_FALSE(device_->EchoMode());
}

TEST_F(UserDownload, MissingEchoStopsTheDownload) {
    // No echo at all fails once the late-reply bound has passed; a line that hangs up fails
    // at once. Either way nothing follows the unanswered byte: no echo-off, no restart.
    for (FaultKind kind : {FaultKind::kNoReply, FaultKind::kHangUp}) {
        faults_ = {};
        log_.Clear();
        AddEchoFault(kind, 5);
        Start();
        const auto image = PatternImage(20);
        int64_t sent = -1;
        EXPECT_EQ(Download(image), UserDownloadResult::kNoEcho);
        for (const auto& write : port_->Writes()) {
            if (write.bytes == std::vector<uint8_t>{image[4]}) {
                sent = write.timeMs;
            }
        }
        const int64_t waited = clock_.NowMs() - sent;
        if (kind == FaultKind::kNoReply) {
            EXPECT_GE(waited, 2000);
            EXPECT_LT(waited, 2100);
        } else {
            EXPECT_LT(waited, 100);
        }
        EXPECT_EQ(log_.Text(), "NV WRITE FAILURE");
        EXPECT_EQ(log_.Calls(), 4 + 1);
        EXPECT_TRUE(EndsWith(Written(), Wire()({image[3], image[4]})));
        EXPECT_EQ(Written().size(), kHead.size() + 5);
        EXPECT_EQ(device_->Restarts(), 0);
        ExpectClosed();
    }
}

TEST_F(UserDownload, WrongEchoEndsWithTwenty) {
    AddEchoFault(FaultKind::kWrongReply, 5);
    Start();
    EXPECT_EQ(Download(PatternImage(20)), UserDownloadResult::kWrongEcho);
    EXPECT_EQ(log_.Text(), "");
    EXPECT_EQ(log_.Calls(), 4);
    EXPECT_EQ(Written().size(), kHead.size() + 5);
    EXPECT_EQ(device_->Restarts(), 0);
    ExpectClosed();
}

}  // namespace
}  // namespace loader
