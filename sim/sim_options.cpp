// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim_options.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "common/program_info.h"

namespace sim {

namespace {

// The help footer printed after the options by --help. It is text only, so nothing in the code
// keeps it in step with how the device behaves.
constexpr const char* kChoices = R"(
How the simulated device behaves where the loader's protocol leaves it open:
  Line      Replies leave at ten bit times a byte at the device's speed (--baud, 9600 by
            default). Bytes sent at another speed are lost, as on a real line, unless
            --any-speed. The pseudo-terminal starts raw at the device's speed.
  Timing    A reply starts as soon as the last byte of its command has arrived; erases and
            programming take no time.
  Commands  40 code [arguments]. 0B and 17 take the two guard bytes of the loader, 0F 11 13
            14 15 16 42 45 50 take one byte, 12 and 19 take hi lo and that many data bytes
            (12: ten bits of count). 43 takes text up to the next 40 byte. Unknown codes take
            no argument and are ignored, as are bytes outside a command (section marks).
            40 10 (opening), 40 42 n (B command), 40 50 n (banner) and 15 b change nothing.
  Refusal   A refused command (bad guard, block above 7F, user erase argument other than 01,
            erase-all outside the bootloader, no bootloader installed) is answered with '?'.
  Texts     40 06 gets 16 bytes (the text zero padded), 40 07 the info text as it is (at most
            32 bytes, nothing when empty), 40 03 8 bytes (space padded).
  Letter    From firmware 60 on, the connection letter is lower case while the user area
            holds an image and upper case while it is blank (--exact-letter: as given).
  Status    The status flags are computed unless --status-flags: 04 user area blank, 10 ROM
            area blank (blocks 33 and 34 below firmware 60, 71 and 72 from 60 on).
  Echo      40 45 01 starts a user image: every byte is echoed at once and the image
            replaces the user area. 40 45 00 ends it where a record could start (an image is
            a global record, type 1, then key records, type 2, under the same lead); bytes
            that are no such image end at the first 40 45 00. The echo-off bytes are echoed
            too. A transfer or command that stalls longer than --abandon-ms is abandoned.
  Flash     64 KiB, blocks 00 to 7F of 512 bytes, blank is FF. 12 loads a 1024-byte block
            buffer (the rest FF), 11 i reads its 64-byte chunk i, 14 b programs the loaded
            bytes at block b and, like flash, can only clear bits, 15 b acknowledges.
  Boot      0B with its guard enters the bootloader when the state letter is Y or y. There
            40 06 gives --bootloader-text (default "Bootloader vM.N0") and 40 08 the
            bootloader version. Only the bootloader changes speed: 40 0F c (c: 0-8 = 1200,
            2400, 4800, 9600, 19200, 38400, 57600, 115200, 31250) answers 0F at the new speed
            once the host has reopened the line there (seen as its purge on open).
            17 with its guard erases all flash.
            --in-bootloader: the device powers on there (as after a broken upgrade).
  Restart   40 04 leaves the bootloader and echo mode, clears the buffers and returns to
            --baud. Memories stay. The firmware version does not change with an upgrade.
  Scanner   19 keeps up to 1024 bytes, 18 sends them back, 1A burns them.
  Plugging  The device can be unplugged and plugged in again, as on a workbench: SIGUSR1
            unplugs it, SIGUSR2 plugs it in, and so do the lines "unplug", "plug" and
            "replug [MS]" (unplug, wait MS, default 1000, plug) written to the named pipe of
            --control. Unplugged, the pseudo-terminal is closed (a host that has it open sees
            the line drop) and the --link vanishes; plugged in, a new pseudo-terminal is made,
            its path printed on a line of its own and the --link points at it. The device
            powers on as after a restart; its memories stay. --unplugged: start unplugged.
  Keys      "press KEY [LEVEL]" on the --control pipe: the user presses key KEY (1-24) on
            LEVEL (1 or 2, default 1), e.g.  echo "press 5 2" > FIFO. The keypad types that
            macro of its user image over the line as a keypad does: bytes at the line rate,
            character pacing (image offset 11) and the macro's delays between them; beeps and
            LED commands type nothing. The command prefix is the image's record lead, or
            offset 15 when the lead is 40; prefix 40 types "@", the prefix twice types the
            prefix; a level block of at most 100 bytes ending in 0 ends with its closing 0.
            Refused (a line on stderr) in the bootloader, during a download, and for a key
            the image does not hold.
  Line      When the last program that had the line open closes it (or is killed), the
            device clears exclusive mode (TIOCEXCL) on it, so the next ordinary user can
            open it even after a host that was killed before it could.
  State     --state FILE: the memories are read from FILE at start when it exists, and
            written to it at start, whenever they have changed and the line has then been
            quiet for 0.3 s (so a transfer is never held up by it), and at exit, also on
            SIGTERM, SIGINT and SIGHUP. A failed write in between is reported on stderr.
            INI text: [User] and [Scanner] with Length and Data, [Flash] with BlockNN for
            each block that is not blank; data in hexadecimal.
  Faults    TARGET is a command code in hexadecimal (13, 0x13) or echo (the bytes received
            in echo mode). @N picks the N-th such command since start, or the N-th byte since
            echo was switched on; without @N a command fault hits every one. A wrong reply
            replaces the last reply byte (by =BYTE, or inverted). Example: bad read-back on
            the second attempt: --wrong-reply 11@2. A hang-up closes the pseudo-terminal
            (the host sees the line drop) and ends the program.
The program prints the slave's path on stdout (again after every plugging in), then serves
until SIGTERM, SIGINT or SIGHUP.
Exit status: 0 after a signal or a planned hang-up, 1 when the pseudo-terminal, the link or
the state file fails, 2 for bad options.)";

// A CLI11 check for hexadecimal numbers up to max.
CLI::Validator HexUpTo(int max) {
    // Wraps ParseHexNumber as a CLI11 validator. CLI11 takes an empty returned string as success
    // and any other string as the error message; "HEX" is the description shown in help.
    return CLI::Validator(
        [max](std::string& text) -> std::string {
            int value = 0;
            // The parsed value is thrown away. Only whether text parses within max matters here,
            // and text is left unchanged.
            if (!ParseHexNumber(text, max, value)) {
                return "expected a hexadecimal number up to " + std::to_string(max);
            }
            return {};
        },
        "HEX");
}

// Converts an option that HexUpTo has already checked. The parse result is ignored, so text that
// does not parse gives 0. The 0xFFFFFF limit covers the widest option, --status-flags.
int HexValue(const std::string& text) {
    int value = 0;
    ParseHexNumber(text, 0xFFFFFF, value);
    return value;
}

}  // namespace

// Accepts only 1 to 5 decimal digits, so stoi can neither overflow nor throw, then caps the value
// at 60000. "0" and "60000" pass; "60001", "-1", "+5" and "" fail. ms is written only on success.
bool ParseMilliseconds(const std::string& text, int& ms) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    int value = std::stoi(text);
    if (value > 60000) {
        return false;
    }
    ms = value;
    return true;
}

// Returns -1 when the program should run with options filled in. Otherwise it returns the status
// to exit with at once: CLI11's status after --help or --version, or kExitUsage for a bad option
// or fault.
int ParseSimOptions(int argc, char** argv, SimOptions& options) {
    CLI::App app{"brontel-sim: a simulated Brontel keypad on a pseudo-terminal"};
    app.footer(kChoices);
    DeviceConfig& c = options.config;
    // Character options are parsed into strings seeded from the current config and copied back as
    // one character after the parse.
    std::string letter(1, c.letter);
    std::string bootloaderState(1, c.bootloaderState);
    // Hexadecimal options stay strings, so an option that was not given stays empty and leaves the
    // config's value. default_str only sets the default shown in help; it does not fill the
    // string.
    std::string firmware, bootloaderVersion, hardwareWord, statusFlags;
    // Each fault option may be given many times, and every occurrence becomes one entry in its
    // list.
    std::vector<std::string> noReply, wrongReply, shortReply, splitReply, lateReply, hangUp;

    app.add_option("--link", options.linkPath, "Also make a symbolic link to the slave here");
    app.add_option("--state", options.statePath,
                   "Read the memories from FILE, save them as they change")
        ->type_name("FILE");
    app.add_option("--control", options.controlPath,
                   "Make a named pipe here and read control commands from it")
        ->type_name("FIFO");
    app.add_flag("--unplugged", options.startUnplugged, "Start unplugged (until plugged in)");
    app.add_option("--letter", letter, "Connection letter: R, U, V or X (default U)")
        ->check([](const std::string& s) {
            return s.size() == 1 ? std::string() : std::string("one character");
        });
    app.add_flag("--exact-letter", c.exactLetter, "Answer the letter as given, whatever the case");
    app.add_option("--version-text", c.versionText, "Identification text (16 characters)")
        ->default_str(c.versionText);
    app.add_option("--info-text", c.infoText, "Second identification text (up to 32)")
        ->default_str(c.infoText);
    app.add_option("--suffix-text", c.suffixText, "Suffix text (8 characters)")
        ->default_str(c.suffixText);
    // For example, --firmware 5F passes HexUpTo(0xFF) and becomes firmwareVersion 5Fh; a value
    // above FF is refused during the parse.
    app.add_option("--firmware", firmware, "Firmware version byte, hexadecimal (62 = v6.20)")
        ->check(HexUpTo(0xFF))
        ->default_str("62");
    app.add_option("--hardware-word", hardwareWord, "Hardware word, hexadecimal")
        ->check(HexUpTo(0xFFFF))
        ->default_str("0001");
    app.add_option("--bootloader-state", bootloaderState, "Bootloader state letter (Y, y, N)")
        ->check([](const std::string& s) {
            return s.size() == 1 ? std::string() : std::string("one character");
        })
        ->default_str("Y");
    app.add_option("--bootloader-version", bootloaderVersion,
                   "Bootloader version byte, hexadecimal (12 = v1.20)")
        ->check(HexUpTo(0xFF))
        ->default_str("12");
    app.add_option("--bootloader-text", c.bootloaderText, "Identification text in the bootloader");
    app.add_flag("--in-bootloader", c.startInBootloader,
                 "Start in the bootloader (as after a broken upgrade)");
    app.add_option("--status-flags", statusFlags, "Fixed status flags, hexadecimal")
        ->check(HexUpTo(0xFFFFFF));
    // Only these eight speeds are accepted. The check compares the parsed number, so "9600"
    // passes.
    app.add_option("--baud", c.baudRate, "The device's line speed")
        ->check(CLI::IsMember({1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}))
        ->default_str("9600");
    // Held in a local and inverted after the parse, because the config keeps the opposite sense,
    // strictSpeed.
    bool anySpeed = false;
    app.add_flag("--any-speed", anySpeed, "Hear the host whatever speed it set");
    // Zero turns abandoning off; negative values are refused.
    app.add_option("--abandon-ms", c.abandonMs, "Stall that abandons a transfer (0: never)")
        ->check(CLI::NonNegativeNumber)
        ->default_str(std::to_string(c.abandonMs));
    // The TARGET[@N] texts are stored as given and turned into faults only after CLI11 is done, in
    // the loop below.
    app.add_option("--no-reply", noReply, "No reply (no echo) to TARGET[@N]");
    app.add_option("--wrong-reply", wrongReply, "A wrong reply to TARGET[@N][=BYTE]");
    app.add_option("--short-reply", shortReply, "Only COUNT reply bytes: TARGET[@N]=COUNT");
    app.add_option("--split-reply", splitReply, "Pause after K reply bytes: TARGET[@N]=K[:MS]");
    app.add_option("--late-reply", lateReply, "Reply MS late: TARGET[@N]=MS");
    app.add_option("--hang-up", hangUp, "Hang up instead of replying: TARGET[@N]");
    app.add_flag("-v,--verbose", options.verbose, "Show the bytes on the line on stderr");
    app.set_version_flag("--version", common::VersionLine("brontel-sim"));

    // Help and version arrive as exceptions from parse; app.exit prints their text and gives the
    // status to return.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // Any other parse error is reported with the program's own prefix instead of through
        // app.exit, and ends with the usage status.
        std::cerr << "brontel-sim: " << e.what() << "\n"
                  << "Run with --help for the options.\n";
        return kExitUsage;
    }

    // The checks allowed exactly one character, so [0] is the whole value.
    c.letter = letter[0];
    c.bootloaderState = bootloaderState[0];
    c.strictSpeed = !anySpeed;
    // Empty means the option was not given, and the config keeps the value it already had.
    if (!firmware.empty()) {
        // HexUpTo(0xFF) bounds the value, so the narrowing cast keeps it whole; hardwareWord works
        // the same way with 0xFFFF.
        c.firmwareVersion = static_cast<uint8_t>(HexValue(firmware));
    }
    if (!bootloaderVersion.empty()) {
        c.bootloaderVersion = static_cast<uint8_t>(HexValue(bootloaderVersion));
    }
    if (!hardwareWord.empty()) {
        c.hardwareWord = static_cast<uint16_t>(HexValue(hardwareWord));
    }
    if (!statusFlags.empty()) {
        // Giving the option at all fixes the flags to this value instead of having them computed,
        // as the footer states.
        c.statusFlags = HexValue(statusFlags);
    }
    // Pairs each fault option's texts with its kind so one loop parses them all. Faults are added
    // in this table's order, and within one option in the order given.
    const std::pair<FaultKind, const std::vector<std::string>*> faultLists[] = {
        {FaultKind::kNoReply, &noReply},       {FaultKind::kWrongReply, &wrongReply},
        {FaultKind::kShortReply, &shortReply}, {FaultKind::kSplitReply, &splitReply},
        {FaultKind::kLateReply, &lateReply},   {FaultKind::kHangUp, &hangUp},
    };
    for (const auto& [kind, texts] : faultLists) {
        for (const std::string& text : *texts) {
            std::string error;
            // The first text that does not parse ends option parsing with the usage status, and
            // main then exits without running the device.
            auto fault = ParseFault(kind, text, error);
            if (!fault) {
                std::cerr << "brontel-sim: " << error << "\n";
                return kExitUsage;
            }
            options.faults.Add(*fault);
        }
    }
    // -1: everything parsed; the caller goes on and runs.
    return -1;
}

}  // namespace sim
