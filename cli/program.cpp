// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/program.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "common/program_info.h"

namespace {

// The options before the command that take a value (as "--ini FILE" or "--ini=FILE").
bool TakesValue(std::string_view option) {
    for (std::string_view name :
         {"--ini", "--port", "--baud", "--delay", "--station", "--operator"}) {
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
            return i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
        }
        if (arg.starts_with("-")) {
            i += TakesValue(arg) ? 1 : 0;
            continue;
        }
        return arg;
    }
    return {};
}

// --json anywhere before "--": a command line that cannot be read still answers in JSON.
bool AsksForJson(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            return false;
        }
        if (arg == "--json") {
            return true;
        }
    }
    return false;
}

std::vector<const CLI::App*> Commands(const CLI::App& app) {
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
        list += (list.empty() ? "" : ", ") + sub->get_name();
    }
    return list;
}

// Every command's own options, so that --help (and the manual page made from it) lists all.
std::string CommandOptions(const CLI::App& app) {
    std::string text = "Options of the commands:\n";
    for (const CLI::App* sub : Commands(app)) {
        for (const CLI::Option* option : sub->get_options()) {
            if (option->get_positional() || option->get_name() == "--help") {
                continue;
            }
            std::string name = sub->get_name() + " " + option->get_name(false, true);
            // A flag that may carry a number ("--wait{0}" to the parser) reads as --wait[=N].
            if (const size_t brace = name.find('{'); brace != std::string::npos) {
                name = name.substr(0, brace) + "[=N]";
            }
            if (option->get_type_size() != 0) {
                name += " " + option->get_type_name();
            }
            text += "  " + name + std::string(name.size() < 34 ? 34 - name.size() : 1, ' ') +
                    option->get_description() + "\n";
        }
    }
    return text;
}

const char* const kExitAndExamples = R"(
Exit status (with --json, "errorKind" names the kind of failure):
  0    success (doctor: nothing fails)
  1    any other failure (errorKind failed); download --repeat: a keypad failed
       (units-failed)
  2    usage error (usage): the usage of a command line that cannot be read, then a one-line
       message (a wrong option value: the message alone)
  3    the file is missing, unreadable, too big or of no known kind (file)
  4    the port is not there (port-missing), held by another program (port-busy) or not
       allowed to this user (permission)
  5    no keypad answered (no-keypad), several did (several-keypads), or one answered but not
       in full (identification)
  6    nothing was sent: a check refused the file (refused-by-check) or a question was
       answered Cancel (cancelled)
  7    the transfer or erase started and failed, the line dropped too (transfer)
  130  stopped by Ctrl+C (SIGINT; interrupted); the port is released, "...Transfer
       interrupted." logged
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
    int exitCode = kExitOk;

    CLI::App app{"kavlo-cli: the Brontel loader's commands for scripts"};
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
    app.add_option("--station", options.station,
                   "download: the station's name, carried into every download record (history, "
                   "--repeat log, --json)");
    app.add_option("--operator", options.operatorName,
                   "download: the operator's name, carried into every download record");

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

    app.footer([&app] { return CommandOptions(app) + kExitAndExamples; });

    CliOptions usage;
    usage.json = AsksForJson(argc, argv);
    const std::string_view command = CommandWord(argc, argv);
    if (!command.empty() && !IsCommand(app, command)) {
        // The reason last, where a script's log or a terminal shows it.
        std::cerr << "Commands: " << CommandList(app) << "\n"
                  << "Run kavlo-cli --help for the options.\n";
        return ReportFailure(usage, "kavlo-cli", loader::FailureKind::kUsage,
                             "unknown command \"" + std::string(command) + "\"");
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // The usage first and the reason last, where a script's log or a terminal shows it.
        std::cerr << app.help("", CLI::AppFormatMode::Normal);
        return ReportFailure(usage, "kavlo-cli", loader::FailureKind::kUsage, e.what());
    }
    return exitCode;
}

}  // namespace cli
