// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>

#include "sim_test_util.h"
#include "wire/device_commands.h"

namespace sim::test {
namespace {

namespace cmd = wire::cmd;

// A user image as the editor lays it out: the global record, then key records whose level
// blocks hold macros. Key 1's macro ends in "@E", so the image contains 40 45 00.
Bytes EditorImage() {
    // A 28-byte global record, then key records of 12, 12 and 8 bytes, each opening with 0x40, for
    // 60 bytes in all.
    Bytes image = B({0x40, 1,  25, 200, 100, 128, 128, 128, 128, 2, 255, 0, 0,    3,
                     8,    64, 0,  0,   0,   0,   0,   0,   0,   0, 0,   0, 0x12, 0x34});
    Bytes key0 = B({0x40, 2, 0, 0, 1, 0, 4, 'a', 'b', 'c', 0, 0});
    Bytes key1 = B({0x40, 2, 1, 0, 1, 1, 4, 'x', 0x40, 0x45, 0, 0});
    Bytes key2 = B({0x40, 2, 2, 0, 0, 2, 0, 0});
    for (const Bytes* key : {&key0, &key1, &key2}) {
        image.insert(image.end(), key->begin(), key->end());
    }
    return image;
}

// Streams an image the way the loader does: echo on, one byte per echo, echo off.
Bytes Download(Bench& bench, const Bytes& image) {
    // Each byte is written, given 10 ms (about ten byte times at 9600 baud) and followed by a read
    // of at most one byte. A lost echo therefore shortens the result instead of shifting later
    // echoes.
    bench.SendPaced(B({0x40, cmd::kOpening}));
    bench.SendPaced(B({0x40, cmd::kEcho, cmd::kEchoOn}));
    Bytes echoes;
    for (uint8_t byte : image) {
        bench.port.Write(&byte, 1);
        bench.clock.Sleep(10);
        Bytes echo = bench.ReadUpTo(1);
        echoes.insert(echoes.end(), echo.begin(), echo.end());
    }
    bench.clock.Sleep(100);
    bench.SendPaced(B({0x40, cmd::kEcho, cmd::kEchoOff}));
    return echoes;
}

// Each query waits 100 ms after the previous one and reads up to 32 bytes, so a reply longer or
// shorter than expected shows in the comparison.
TEST(DeviceModel, AnswersTheIdentificationQueries) {
    Bench bench;
    bench.Open();
    struct Case {
        uint8_t code;
        Bytes reply;
    };
    const Case cases[] = {
        {cmd::kConnection, B("U")},  // user area blank: upper case from firmware 0x60
        {cmd::kVersionText, B("BRONTEL SIM V6.2")},
        {cmd::kInfoText, B("Simulated keypad")},
        {cmd::kFirmwareVersion, B({0x62})},
        {cmd::kHardwareWord, B({0x00, 0x01})},
        {cmd::kBootloaderState, B("Y")},
        {cmd::kStatusFlags, B("000014")},  // user and ROM area blank
        {cmd::kSuffixText, B("SIM-0001")},
    };
    for (const Case& c : cases) {
        bench.clock.Sleep(100);
        EXPECT_EQ(bench.Ask(B({0x40, c.code}), 32), c.reply) << "command " << int(c.code);
    }
}

// From the table: with both areas blank the flags read 000014, a programmed user area alone gives
// 000010, a programmed ROM area alone 000004, and both 000000. The letter turns lower case only
// when the user area is programmed and the firmware is 0x60 or above.
TEST(DeviceModel, DerivesLetterCaseAndFlagsFromItsMemories) {
    struct Case {
        uint8_t firmware;
        bool userProgrammed;
        bool romProgrammed;
        uint8_t letter;
        const char* flags;
    };
    const Case cases[] = {
        {0x62, false, false, 'U', "000014"},
        {0x62, true, false, 'u', "000010"},
        {0x62, true, true, 'u', "000000"},
        {0x5F, true, false, 'U', "000010"},  // below 0x60 the letter keeps its case
        {0x5F, false, true, 'U', "000004"},
    };
    for (const Case& c : cases) {
        DeviceConfig config;
        config.firmwareVersion = c.firmware;
        Bench bench(config);
        if (c.userProgrammed) {
            bench.device.Memory().SetUser(B({1, 2, 3}));
        }
        if (c.romProgrammed) {
            uint8_t zero = 0;
            // The ROM block depends on the firmware: 0x71 from 0x60 up, 0x33 below. A single zero
            // byte at its start is enough to count as programmed, and 512 is the block size used
            // for the address.
            int block = c.firmware >= 0x60 ? 0x71 : 0x33;
            bench.device.Memory().Program(block * 512, &zero, 1);
        }
        bench.Open();
        EXPECT_EQ(bench.Ask(B({0x40, cmd::kConnection}), 1), Bytes{c.letter});
        bench.clock.Sleep(100);
        EXPECT_EQ(bench.Ask(B({0x40, cmd::kStatusFlags}), 6), B(c.flags));
    }
}

// The 40 45 inside key 1's macro must neither end echo mode nor be dropped. Every byte is echoed
// and stored, and echo mode is off only after the real echo-off command.
TEST(DeviceModel, StoresAnEchoedImageIntactEvenWithTheEchoCommandInsideAMacro) {
    Bench bench;
    bench.Open();
    const Bytes image = EditorImage();
    EXPECT_EQ(Download(bench, image), image);
    bench.Settle();
    EXPECT_FALSE(bench.device.EchoMode());
    EXPECT_EQ(bench.device.Memory().User(), image);
    // Back in command mode: the device answers again, now with a programmed user area.
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kConnection}), 1), B("u"));
}

// Here 40 45 is the tail of plain data; it is echoed and stored like any other byte.
TEST(DeviceModel, PlainDataEndsAtTheFirstEchoOff) {
    Bench bench;
    bench.Open();
    const Bytes data = B({0x01, 0x02, 0x03, 0x40, 0x45});
    EXPECT_EQ(Download(bench, data), data);
    bench.Settle();
    EXPECT_FALSE(bench.device.EchoMode());
    EXPECT_EQ(bench.device.Memory().User(), data);
}

// Fault positions count echoes from 1. The third byte (12) comes back as 0xF3 and the fifth (14)
// gets no echo, so six bytes give five echoes: 10, 11, 0xF3, 13, 15.
TEST(DeviceModel, EchoFaultsHitTheChosenByte) {
    FaultPlan faults;
    std::string error;
    faults.Add(*ParseFault(FaultKind::kWrongReply, "echo@3", error));
    faults.Add(*ParseFault(FaultKind::kNoReply, "echo@5", error));
    Bench bench({}, faults);
    bench.Open();
    const Bytes echoes = Download(bench, B({10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(echoes, B({10, 11, 0xF3, 13, 15}));
}

// After 3.5 s with no byte the half-sent record is given up, and the firmware query is answered as
// a command again.
TEST(DeviceModel, AbandonsAStalledEchoTransfer) {
    Bench bench;
    bench.Open();
    bench.SendPaced(B({0x40, cmd::kEcho, cmd::kEchoOn}));
    bench.SendPaced(B({0x40, 2, 0}));  // a key record cut short
    bench.clock.Sleep(3500);
    bench.Settle();  // the echoes of the cut record
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kFirmwareVersion}), 1), B({0x62}));
}

// Erase, load 128 bytes (length sent high byte first, 0x00 0x80), read the buffer back as two
// 64-byte chunks, then program and confirm. Block 0x72 starts at 0x72 × 512 = 0xE400, and the byte
// just past the 128 written stays 0xFF.
TEST(DeviceModel, WritesAVerifiedFlashBlock) {
    Bench bench;
    bench.Open();
    Bytes data(128);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7);
    }
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kEraseBlock, 0x72}), 1), B({0x13}));
    Bytes load = B({0x40, cmd::kLoadBuffer, 0x00, 0x80});
    load.insert(load.end(), data.begin(), data.end());
    bench.Send(load);
    // 4 header bytes plus 128 data bytes take about 138 ms at roughly 1 ms per byte, so 150 ms
    // covers them.
    bench.clock.Sleep(150);  // 132 bytes at 9600 baud
    EXPECT_EQ(bench.ReadUpTo(1), B({0x12}));
    for (uint8_t chunk = 0; chunk < 2; ++chunk) {
        Bytes expected(data.begin() + chunk * 64, data.begin() + chunk * 64 + 64);
        EXPECT_EQ(bench.Ask(B({0x40, cmd::kReadBack, chunk}), 64), expected);
    }
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kProgramBlock, 0x72}), 1), B({0x14}));
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kConfirmBlock, 0x72}), 1), B({0x15}));
    const auto& flash = bench.device.Memory().Flash();
    EXPECT_TRUE(std::equal(data.begin(), data.end(), flash.begin() + 0xE400));
    EXPECT_EQ(flash[0xE400 + 128], 0xFF);
}

// Without an erase, programming can only clear bits: writing 0x0F, then 0xF1, at block 3 (address
// 3 × 512) leaves 0x0F AND 0xF1 = 0x01.
TEST(DeviceModel, ProgrammingWithoutEraseOnlyClearsBits) {
    Bench bench;
    bench.Open();
    bench.Send(B({0x40, cmd::kLoadBuffer, 0x00, 0x01, 0x0F}));
    bench.Send(B({0x40, cmd::kProgramBlock, 3}));
    bench.Send(B({0x40, cmd::kLoadBuffer, 0x00, 0x01, 0xF1}));
    bench.Send(B({0x40, cmd::kProgramBlock, 3}));
    bench.Settle();
    EXPECT_EQ(bench.device.Memory().Flash()[3 * 512], 0x01);
}

// Each refused command answers '?'. Only the bootloader entry with the right guard and an
// installed bootloader answers with its own code 0x0B. Block 0x80 is past the flash, and 0x02 is
// not an accepted user erase argument.
TEST(DeviceModel, RefusesWhatItCannotDo) {
    DeviceConfig noBootloader;
    noBootloader.bootloaderState = 'N';
    struct Case {
        const char* name;
        DeviceConfig config;
        Bytes command;
        uint8_t reply;
    };
    const Case cases[] = {
        {"block beyond flash", {}, B({0x40, 0x13, 0x80}), '?'},
        {"program beyond flash", {}, B({0x40, 0x14, 0xFF}), '?'},
        {"bad user erase argument", {}, B({0x40, 0x16, 0x02}), '?'},
        {"bootloader with a bad guard", {}, B({0x40, 0x0B, 'X', 'X'}), '?'},
        {"no bootloader installed", noBootloader,
         B({0x40, 0x0B, cmd::kBootloaderGuard[0], cmd::kBootloaderGuard[1]}), '?'},
        {"erase all outside the bootloader",
         {},
         B({0x40, 0x17, cmd::kEraseAllGuard[0], cmd::kEraseAllGuard[1]}),
         '?'},
        {"bootloader with its guard",
         {},
         B({0x40, 0x0B, cmd::kBootloaderGuard[0], cmd::kBootloaderGuard[1]}),
         0x0B},
    };
    for (const Case& c : cases) {
        Bench bench(c.config);
        bench.Open();
        EXPECT_EQ(bench.Ask(c.command, 1), Bytes{c.reply}) << c.name;
    }
}

// Inside the bootloader the version text and firmware byte change. After the speed command nothing
// comes at 9600, even after reopening there; only reopening at 115200 brings the 0x0F reply. Erase
// all, refused outside the bootloader, is accepted here.
TEST(DeviceModel, BootloaderSpeedChangeAnswersOnlyAfterReopeningAtTheNewSpeed) {
    Bench bench;
    bench.Open();
    bench.Send(B({0x40, 0x0B, cmd::kBootloaderGuard[0], cmd::kBootloaderGuard[1]}));
    bench.clock.Sleep(20);
    ASSERT_EQ(bench.ReadUpTo(1), B({0x0B}));
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kVersionText}), 16), B("Bootloader v1.20"));
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kFirmwareVersion}), 1), B({0x12}));

    bench.Send(B({0x40, cmd::kSpeed, cmd::kSpeed115200}));
    bench.clock.Sleep(100);
    EXPECT_EQ(bench.ReadUpTo(1), Bytes{});  // nothing at the old speed
    bench.port.Close();
    bench.Open(9600);  // reopening at the old speed hears nothing
    EXPECT_EQ(bench.ReadUpTo(1), Bytes{});
    bench.port.Close();
    bench.Open(115200);
    EXPECT_EQ(bench.ReadUpTo(1), B({0x0F}));
    EXPECT_EQ(
        bench.Ask(B({0x40, cmd::kEraseAll, cmd::kEraseAllGuard[0], cmd::kEraseAllGuard[1]}), 1),
        B({0x17}));
    // A restart leaves the bootloader and returns to the configured speed.
    bench.Send(B({0x40, cmd::kRestart}));
    bench.Settle();
    // The restart returns the device to 9600, takes it out of the bootloader and counts as one
    // restart.
    EXPECT_EQ(bench.device.Baud(), 9600);
    EXPECT_FALSE(bench.device.InBootloader());
    EXPECT_EQ(bench.device.Restarts(), 1);
}

TEST(DeviceModel, CanPowerOnInTheBootloaderUntilARestart) {
    DeviceConfig config;
    config.startInBootloader = true;
    config.bootloaderText = "Bootload 2";
    Bench bench(config);
    bench.Open();
    // The 10-character text comes back padded with six zero bytes to the 16 read; the normal
    // version text fills all 16.
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kVersionText}), 16),
              B({'B', 'o', 'o', 't', 'l', 'o', 'a', 'd', ' ', '2', 0, 0, 0, 0, 0, 0}));
    bench.Send(B({0x40, cmd::kRestart}));
    bench.Settle();
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kVersionText}), 16), B("BRONTEL SIM V6.2"));
}

// Unplugged, the device hears nothing and is gone from the line; plugged in again it has
// forgotten the transfer under way (echo mode, bootloader, speed) but not its memories.
TEST(DeviceModel, UnpluggedAndPluggedInAgain) {
    Bench bench;
    bench.Open();
    Download(bench, EditorImage());
    // Echo mode is turned on again so the unplug has a transfer under way to forget.
    bench.SendPaced(B({0x40, cmd::kEcho, cmd::kEchoOn}));
    ASSERT_TRUE(bench.device.EchoMode());

    bench.device.Unplug();
    EXPECT_FALSE(bench.device.PluggedIn());
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kConnection}), 1), Bytes{});
    bench.port.Close();
    loader::LineSettings settings;
    // While unplugged, opening the device path fails with ENOENT and Probe finds nothing.
    EXPECT_EQ(bench.port.Open("/dev/ttyUSB0", settings),
              loader::SerialPort::OpenResult::kCannotOpen);
    EXPECT_EQ(bench.port.LastOpenError(), ENOENT);
    EXPECT_FALSE(bench.port.Probe("/dev/ttyUSB0"));

    bench.device.PlugIn();
    EXPECT_FALSE(bench.device.EchoMode());
    // Plugging in clears echo mode without counting a restart.
    EXPECT_EQ(bench.device.Restarts(), 0);
    bench.Open();
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kConnection}), 1), B("u"));  // the image is still there
    EXPECT_EQ(bench.device.Memory().User(), EditorImage());
}

TEST(DeviceModel, ScannerDataReadsBackAndBurns) {
    Bench bench;
    bench.Open();
    Bytes data(300);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i);
    }
    // Length 0x01 0x2C is 300, sent high byte first.
    Bytes send = B({0x40, cmd::kScannerData, 0x01, 0x2C});
    send.insert(send.end(), data.begin(), data.end());
    bench.Send(send);
    // 4 + 300 bytes take about 317 ms at 9600 baud, so 400 ms covers them.
    bench.clock.Sleep(400);  // 304 bytes at 9600 baud
    EXPECT_EQ(bench.ReadUpTo(1), B({0x19}));
    bench.Send(B({0x40, cmd::kScannerRead}));
    bench.clock.Sleep(100);
    EXPECT_EQ(bench.ReadUpTo(300), data);
    // Sent data reads back before the burn, yet scanner memory stays empty; only the burn command,
    // answered 0x1A, stores it there.
    EXPECT_TRUE(bench.device.Memory().Scanner().empty());  // not burnt yet
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kScannerBurn}), 1), B({0x1A}));
    EXPECT_EQ(bench.device.Memory().Scanner(), data);
}

// Status texts sent as plain bytes are collected in display order, and the B command's argument is
// kept as LastB. Exactly one byte of this sequence is counted as stray, and the restart is
// counted.
TEST(DeviceModel, ShowsStatusTextsAndRecordsTheBCommand) {
    Bench bench;
    bench.Open();
    bench.Send(B(cmd::kTextEraseUserFail));
    bench.Send(B({0x40, cmd::kB, cmd::kBAfterFailedErase}));
    bench.Send(B(cmd::kRomBanner));
    bench.Send(B({cmd::kSectionMark}));
    bench.Send(B({0x40, cmd::kStatusText}));
    bench.Send(B(cmd::kTextLoadComplete));
    bench.Send(B({0x40, cmd::kRestart}));
    bench.Settle();
    EXPECT_EQ(
        bench.device.DisplayTexts(),
        (std::vector<std::string>{"Erase USER fail!", "ROM:             ", "Load Complete!"}));
    EXPECT_EQ(bench.device.LastB(), 0xFF);
    EXPECT_EQ(bench.device.StrayBytes(), 1);
    EXPECT_EQ(bench.device.Restarts(), 1);
}

// Reply faults count occurrences of a command from 1: the second 0x13 gets no reply, the third
// gets 0x55, and the fourth is normal again. "06=15" cuts the 0x06 reply to 15 bytes, and "08"
// makes the device hang up instead of answering.
TEST(DeviceModel, ReplyFaultsShapeTheChosenReply) {
    std::string error;
    FaultPlan faults;
    faults.Add(*ParseFault(FaultKind::kNoReply, "13@2", error));
    faults.Add(*ParseFault(FaultKind::kWrongReply, "13@3=0x55", error));
    faults.Add(*ParseFault(FaultKind::kShortReply, "06=15", error));
    faults.Add(*ParseFault(FaultKind::kHangUp, "08", error));
    Bench bench({}, faults);
    bench.Open();
    EXPECT_EQ(bench.Ask(B({0x40, 0x13, 1}), 1), B({0x13}));
    EXPECT_EQ(bench.Ask(B({0x40, 0x13, 1}), 1), Bytes{});
    EXPECT_EQ(bench.Ask(B({0x40, 0x13, 1}), 1), B({0x55}));
    EXPECT_EQ(bench.Ask(B({0x40, 0x13, 1}), 1), B({0x13}));
    EXPECT_EQ(bench.Ask(B({0x40, 0x06}), 16), B("BRONTEL SIM V6."));
    EXPECT_EQ(bench.Ask(B({0x40, 0x08}), 1), Bytes{});
    EXPECT_TRUE(bench.device.HungUp());
}

}  // namespace
}  // namespace sim::test
