// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <optional>

#include "common/data_folder.h"
#include "common/program_info.h"
#include "companions/chanfix/chanfix_window.h"

namespace {

// Runs the keypad port setter: answers the info options, reads an optional --ini path and shows
// the port dialog modally. The exit status tells the outcome: 0 when the dialog was accepted, 1
// when it was closed any other way, 2 when the command line could not be parsed.
const char* kUsage =
    "Usage: chanfix [--ini FILE]\n"
    "Sets the keypad's COM port (and line settings) in Kavlo.ini for the editor and the\n"
    "loader. Exit status 0 when saved, 1 when cancelled.\n"
    "\n"
    "  --ini FILE  port settings file instead of Kavlo.ini in the data folder\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered before the window system starts, so they work without a display.
    if (std::optional<int> code = common::HandleInfoOptions(argc, argv, "chanfix", kUsage)) {
        return *code;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("chanfix");
    QApplication::setApplicationVersion(common::ProgramVersion());
    QCommandLineParser parser;
    QCommandLineOption ini("ini", "Port settings file instead of Kavlo.ini in the data folder.",
                           "FILE");
    parser.addOption(ini);
    // The parser knows only --ini, since help and version were answered above; an unknown option
    // or an --ini without FILE fails here.
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "chanfix: %s\n%s", qPrintable(parser.errorText()), kUsage);
        return 2;
    }
    // Without --ini the file is Kavlo.ini in the data folder.
    const std::string iniPath = parser.isSet(ini) ? parser.value(ini).toStdString()
                                                  : common::DataFolder() + common::kKavloIniName;
    companions::ChanfixWindow window(iniPath);
    // exec() blocks until the dialog closes.
    return window.exec() == QDialog::Accepted ? 0 : 1;
}
