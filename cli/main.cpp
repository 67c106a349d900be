#include <iostream>

#include "cli/commands.h"
#include "loader/link/port_interrupt.h"

int main(int argc, char** argv) {
    // Ctrl+C or SIGTERM during a transfer must not leave the port in exclusive mode.
    loader::InstallInterruptHandlers();
    cli::CliOptions options;
    int exitCode = cli::kExitOk;

    CLI::App app{"kavlo-cli: the Brontel loader's commands for scripts"};
    app.require_subcommand(1);
    app.fallthrough();
    app.add_option("--ini", options.ini, "Use this file instead of Kavlo.ini in the data folder");
    app.add_option("--port", options.port, "COM port for this run: COMn, n or a device path");
    app.add_option("--baud", options.baud, "Baud rate for this run");
    app.add_option("--delay", options.delay, "Download delay in ms for this run");
    app.add_flag("--hid", options.hid, "Use the USB HID device for this run");
    app.add_flag("--yes", options.yes, "Answer OK to every question");
    app.add_flag("--json", options.json, "Print one JSON object on stdout at the end");

    cli::AddCompileCommand(app, options, exitCode);
    cli::AddReadCommand(app, options, exitCode);
    cli::AddPackUpgCommand(app, options, exitCode);
    cli::AddDeviceCommands(app, options, exitCode);
    cli::AddPortsCommand(app, options, exitCode);
    cli::AddDoctorCommand(app, options, exitCode);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "kavlo-cli: " << e.what() << "\n" << app.help("", CLI::AppFormatMode::Normal);
        return cli::kExitUsage;
    }
    return exitCode;
}
