// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The serial command set shared by the loader and the simulated device. A command is the
// prefix byte, a command code and the command's argument bytes; no length, no checksum.
namespace wire::cmd {

inline constexpr uint8_t kPrefix = 0x40;  // '@'

inline constexpr uint8_t kSuffixText = 0x03;       // reply: 8 bytes of text
inline constexpr uint8_t kRestart = 0x04;          // no reply
inline constexpr uint8_t kConnection = 0x05;       // reply: 1 byte (connection letter)
inline constexpr uint8_t kVersionText = 0x06;      // reply: 16 bytes of text
inline constexpr uint8_t kInfoText = 0x07;         // reply: up to 32 bytes of text
inline constexpr uint8_t kFirmwareVersion = 0x08;  // reply: 1 byte
inline constexpr uint8_t kHardwareWord = 0x09;     // reply: 2 bytes, high byte first
inline constexpr uint8_t kEnterBootloader = 0x0B;  // + guard; reply 0B
inline constexpr uint8_t kBootloaderState = 0x0C;  // reply: 1 byte
inline constexpr uint8_t kStatusFlags = 0x0D;      // reply: 6 ASCII hex digits
inline constexpr uint8_t kSpeed = 0x0F;            // + kSpeed115200; reply 0F at the new speed
inline constexpr uint8_t kOpening = 0x10;          // no reply
inline constexpr uint8_t kReadBack = 0x11;         // + chunk i; reply: 64 bytes
inline constexpr uint8_t kLoadBuffer = 0x12;       // + hi lo + data; reply 12
inline constexpr uint8_t kEraseBlock = 0x13;       // + block; reply 13
inline constexpr uint8_t kProgramBlock = 0x14;     // + block; reply 14
inline constexpr uint8_t kConfirmBlock = 0x15;     // + block; reply 15
inline constexpr uint8_t kEraseUser = 0x16;        // + kEraseUserArg; reply 16 on success
inline constexpr uint8_t kEraseAll = 0x17;         // + guard; reply 17
inline constexpr uint8_t kScannerRead = 0x18;      // reply: the bytes sent with kScannerData
inline constexpr uint8_t kScannerData = 0x19;      // + hi lo + data; reply 19
inline constexpr uint8_t kScannerBurn = 0x1A;      // reply 1A
inline constexpr uint8_t kB = 0x42;                // + kBAfterIdentify / kBAfterFailedErase
inline constexpr uint8_t kStatusText = 0x43;       // + text (no terminator); no reply
inline constexpr uint8_t kEcho = 0x45;             // + kEchoOff / kEchoOn; no reply

inline constexpr uint8_t kEchoOff = 0x00;
inline constexpr uint8_t kEchoOn = 0x01;
inline constexpr uint8_t kSpeed115200 = 0x07;
inline constexpr uint8_t kEraseUserArg = 0x01;
inline constexpr uint8_t kBAfterIdentify = 0x20;
inline constexpr uint8_t kBAfterFailedErase = 0xFF;

// Guards of the two dangerous commands: two ASCII letters after the command code. Callers
// put them into the command only just before sending it.
inline constexpr std::array<uint8_t, 2> kBootloaderGuard = {'B', 'L'};
inline constexpr std::array<uint8_t, 2> kEraseAllGuard = {'E', 'A'};

inline constexpr int kBlockSize = 512;
inline constexpr int kReadBackChunk = 64;
inline constexpr int kMaxBlockCount = 1023;  // ten bits of count
inline constexpr int kFastBaud = 115200;

// Status texts, each sent with exactly its length (the first two bytes are the command).
inline constexpr std::string_view kTextErasingRom1 = "@CErasing ROM 1of2";
inline constexpr std::string_view kTextErasingRom2 = "@CErasing ROM 2of2";
inline constexpr std::string_view kTextEraseRomDone = "@CErase ROM done!";
inline constexpr std::string_view kTextEraseRomFail = "@CErase ROM fail!";
inline constexpr std::string_view kTextErasingUser = "@CErasing USER... ";
inline constexpr std::string_view kTextEraseUserDone = "@CErase USER done!";
inline constexpr std::string_view kTextEraseUserFail = "@CErase USER fail!";
inline constexpr std::string_view kTextRebooting = "@CRebooting...";
inline constexpr std::string_view kTextReceiving = "@CReceiving data: ";
inline constexpr std::string_view kTextRxScanner = "@CRx scanner data:";
inline constexpr std::string_view kTextBootloaderStart = "@CBootLoader start";
// Sent right after an empty status text at the end of a user image download.
inline constexpr std::string_view kTextLoadComplete = "Load Complete!";
// "@CROM:", 13 spaces and 40 50 05: shown while a ROM file is received.
inline constexpr std::string_view kRomBanner{"@CROM:             \x40\x50\x05", 22};
inline constexpr uint8_t kSectionMark = 0xFF;

}  // namespace wire::cmd

// The loader speaks these commands as its own.
namespace loader {
namespace cmd = wire::cmd;
}  // namespace loader
