// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCommandLineParser>

#include "common/data_folder.h"
#include "common/program_info.h"
#include "companions/chanfix/chanfix_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("chanfix");
    QApplication::setApplicationVersion(common::ProgramVersion());
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Sets the keypad's COM port (and line settings) in Kavlo.ini for the editor and the "
        "loader. Exit status 0 when saved, 1 when cancelled.");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption ini("ini", "Port settings file instead of Kavlo.ini in the data folder.",
                           "FILE");
    parser.addOption(ini);
    parser.process(app);
    const std::string iniPath = parser.isSet(ini) ? parser.value(ini).toStdString()
                                                  : common::DataFolder() + common::kKavloIniName;
    companions::ChanfixWindow window(iniPath);
    return window.exec() == QDialog::Accepted ? 0 : 1;
}
