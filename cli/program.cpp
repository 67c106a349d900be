// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/program.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "common/program_info.h"

namespace {

// The options before the command that take a value (as "--ini FILE" or "--ini=FILE").
bool TakesValue(std::string_view option) {
    // Only these four take a value; any other dash word, as --json, is passed over as a flag while
    // looking for the command.
    for (std::string_view name : {"--ini", "--port", "--baud", "--delay"}) {
        if (option == name) {
            return true;
        }
    }
    return false;
}

// The first word that is neither an option nor an option's value: the command.
std::string_view CommandWord(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            // After "--" the next word is the command even if it starts with a dash; with nothing
            // after it the view is empty.
            return i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
        }
        if (arg.starts_with("-")) {
            // Skips the separate value of "--port COM3"; "--port=COM3" is one word that TakesValue
            // rejects, so nothing more is skipped.
            i += TakesValue(arg) ? 1 : 0;
            continue;
        }
        // For "--json --port COM3 read keys.hex", --json is passed over, --port and COM3 skipped,
        // and "read" returned.
        return arg;
    }
    return {};
}

std::vector<const CLI::App*> Commands(const CLI::App& app) {
    // The filter accepts every subcommand, so all commands added to app are returned.
    return app.get_subcommands([](const CLI::App*) { return true; });
}

bool IsCommand(const CLI::App& app, std::string_view word) {
    for (const CLI::App* sub : Commands(app)) {
        if (sub->get_name() == word) {
            return true;
        }
    }
    return false;
}

std::string CommandList(const CLI::App& app) {
    std::string list;
    for (const CLI::App* sub : Commands(app)) {
        // Names joined with ", " in the order the commands were added.
        list += (list.empty() ? "" : ", ") + sub->get_name();
    }
    return list;
}

// Every command's own options, so that --help (and the manual page made from it) lists all.
std::string CommandOptions(const CLI::App& app) {
    std::string text = "Options of the commands:\n";
    for (const CLI::App* sub : Commands(app)) {
        for (const CLI::Option* option : sub->get_options()) {
            // Positional arguments and each command's own --help are left out.
            if (option->get_positional() || option->get_name() == "--help") {
                continue;
            }
            // Each line starts with the command's name and then all the option's names.
            std::string name = sub->get_name() + " " + option->get_name(false, true);
            // A flag that may carry a number ("--wait{0}" to the parser) reads as --wait[=N].
            if (const size_t brace = name.find('{'); brace != std::string::npos) {
                // "download --wait{0}" becomes "download --wait[=N]"; everything from the brace on
                // is dropped.
                name = name.substr(0, brace) + "[=N]";
            }
            // An option that takes a value gets its type name after it; a plain flag does not.
            if (option->get_type_size() != 0) {
                name += " " + option->get_type_name();
            }
            // Descriptions line up two plus 34 columns in: a 20-character name gets 14 spaces, a
            // name of 34 or more just one.
            text += "  " + name + std::string(name.size() < 34 ? 34 - name.size() : 1, ' ') +
                    option->get_description() + "\n";
        }
    }
    return text;
}

const char* const kExitAndExamples = R"(
Exit status:
  0    success (doctor: nothing fails)
  1    the operation failed, was refused or was cancelled (download --repeat: a keypad failed)
  2    usage error: the usage of a command line that cannot be read, then a one-line
       message (a wrong option value: the message alone)
  130  stopped by Ctrl+C (SIGINT); the port is released, "...Transfer interrupted." logged
  143  stopped by SIGTERM, likewise

Examples:
  kavlo-cli compile keys.ckd
  kavlo-cli --json read keys.hex
  kavlo-cli --port COM3 identify
  kavlo-cli --port /dev/ttyUSB1 --yes download keys.hex
  kavlo-cli --yes download keys.hex --repeat --log units.jsonl
  kavlo-cli --yes download keys.hex --repeat --count 10 --stop-on-failure
  kavlo-cli ports --all
  kavlo-cli doctor
  kavlo-cli pack-upg firmware.hex --title "Firmware 6.2" -o firmware.upg)";

}  // namespace

namespace cli {

int RunProgram(int argc, char** argv) {
    CliOptions options;
    // Passed by reference to each Add...Command below, and returned unchanged by a successful
    // parse unless those commands change it.
    int exitCode = kExitOk;

    CLI::App app{"kavlo-cli: the Brontel loader's commands for scripts"};
    // Exactly one command is required; fallthrough lets the global options also be written after
    // the command.
    app.require_subcommand(1);
    app.fallthrough();
    app.set_version_flag("--version", common::VersionLine("kavlo-cli"));
    app.add_option("--ini", options.ini, "Use this file instead of Kavlo.ini in the data folder");
    app.add_option(
        "--port", options.port,
        "COM port for this run: COMn, n, a device path (relative to here), auto (the one "
        "port where a keypad answers) or usb:VID:PID[:SERIAL]");
    app.add_option("--baud", options.baud, "Baud rate for this run");
    app.add_option("--delay", options.delay, "Download delay in ms for this run (0 to 1000)");
    app.add_flag("--hid", options.hid, "Use the USB HID device for this run");
    app.add_flag("--yes", options.yes, "Answer OK to every question");
    app.add_flag("--json", options.json, "Print one JSON object on stdout at the end");
    app.add_flag("--quiet", options.quiet,
                 "Write only the log's last line and errors on stderr (no log, no bar)");
    app.add_flag("--no-progress", options.noProgress, "Draw no progress bar");

    CommandSet commands(app);
    AddCompileCommand(commands, options, exitCode);
    AddReadCommand(commands, options, exitCode);
    AddPackUpgCommand(commands, options, exitCode);
    AddDeviceCommands(commands, options, exitCode);
    AddPortsCommand(commands, options, exitCode);
    AddDoctorCommand(commands, options, exitCode);
    AddShowCommand(commands, options, exitCode);
    AddDiffCommand(commands, options, exitCode);
    AddHistoryCommand(commands, options, exitCode);

    // The footer is built when help is printed, so it includes the options of every command added
    // above.
    app.footer([&app] { return CommandOptions(app) + kExitAndExamples; });

    const std::string_view command = CommandWord(argc, argv);
    // Checked before parsing so an unknown word gets a short list of commands instead of the full
    // usage; an empty command word is left for require_subcommand to report.
    if (!command.empty() && !IsCommand(app, command)) {
        std::cerr << "kavlo-cli: unknown command " << command << "\n"
                  << "Commands: " << CommandList(app) << "\n"
                  << "Run kavlo-cli --help for the options.\n";
        return kExitUsage;
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests end through app.exit, which prints them and returns its
        // status.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // The usage first and the reason last, where a script's log or a terminal shows it.
        std::cerr << app.help("", CLI::AppFormatMode::Normal) << "kavlo-cli: " << e.what() << "\n";
        // Any other parse error is a usage error, with the full help text before the reason.
        return kExitUsage;
    }
    // exitCode holds whatever value it has after parse; with no change it is kExitOk.
    return exitCode;
}

}  // namespace cli
