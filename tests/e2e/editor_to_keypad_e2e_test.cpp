// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QtTest>
#include <cstdlib>
#include <deque>

#include "common/data_folder.h"
#include "common/prompter.h"
#include "editor/app/editor_folders.h"
#include "editor/ui/file_dialogs.h"
#include "editor/ui/main_window.h"
#include "editor/ui/program_launcher.h"
#include "tests/support/common_fakes/scripted_prompter.h"
#include "tests/support/qt/qt_test.h"
#include "tests/support/sim/sim_program.h"

namespace {

namespace fs = std::filesystem;

// Answers each open or save dialog with the next queued path, and with std::nullopt once the queue
// is empty.
class AnsweringDialogs : public editor::FileDialogs {
public:
    std::deque<QString> answers;
    std::optional<QString> OpenFile(QWidget*, const editor::FileDialogSetup&) override {
        return Next();
    }
    std::optional<QString> SaveFile(QWidget*, const editor::FileDialogSetup&) override {
        return Next();
    }

private:
    std::optional<QString> Next() {
        if (answers.empty()) {
            return std::nullopt;
        }
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Whether a process runs with exactly this argument (the loader started by the editor).
bool ProcessWithArgumentRuns(const std::string& argument) {
    // A cmdline holds NUL-separated arguments, so skipping past the first NUL drops the program
    // name. The rest must then equal argument followed by its own NUL, which holds only when
    // argument is the sole argument.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::string cmdline = testsupport::ReadText(entry.path() / "cmdline");
        size_t nul = cmdline.find('\0');
        if (nul != std::string::npos &&
            cmdline.compare(nul + 1, std::string::npos, argument + std::string(1, '\0')) == 0) {
            return true;
        }
    }
    return false;
}

// The bytes of a download file ("XX" a line) as upper-case hex.
std::string HexFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    std::string out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        QByteArray t = line.trimmed();
        // Keeps only trimmed lines of exactly four characters that start with a quote, such as
        // "41" in quotes, and takes the two characters between the quotes; every other line is
        // ignored.
        if (t.size() == 4 && t.startsWith('"')) {
            out += t.mid(1, 2).toStdString();
        }
    }
    return out;
}

}  // namespace

class EditorToKeypadTest : public QObject {
    Q_OBJECT
private slots:
    void SavedDefinitionReachesTheKeypadThroughTheLoader();
};

void EditorToKeypadTest::SavedDefinitionReachesTheKeypadThroughTheLoader() {
    testsupport::TempFolder root;
    const fs::path rootPath = root.Path();
    // A private documents folder for both programs (the loader inherits the environment).
    setenv("HOME", (rootPath / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (rootPath / "config").c_str(), 1);
    fs::create_directories(rootPath / "config");

    testsupport::SimProgram device(rootPath);
    QVERIFY2(device.Ready(), device.Errors().c_str());

    const std::string data = common::DataFolder();
    editor::EditorFolders folders = editor::BuildEditorFolders(data, true);
    QVERIFY(folders.errors.empty());
    // Places the simulated port's settings in Kavlo.ini of the data folder that BuildEditorFolders
    // has just set up.
    device.WriteIni(fs::path(data) / "Kavlo.ini");

    const QString keys = QString::fromStdString(root.File("My Keys"));
    QDir().mkpath(keys);
    const QString opened = keys + "/sample.ckd";
    QVERIFY(QFile::copy(SAMPLE_CKD, opened));
    const QString saved = keys + "/till keys.ckd";

    testsupport::ScriptedPrompter prompter;
    AnsweringDialogs dialogs;
    // The single queued answer serves the Save As dialog; any later dialog gets no path.
    dialogs.answers.push_back(saved);
    editor::QtProgramLauncher launcher;
    editor::EditorServices services{&prompter, &dialogs, &launcher, folders, KAVLO_FOLDER};

    editor::TfrmMain window(services, {opened});
    // Save As writes the download file next to the chosen name with a .hex suffix, which the next
    // check relies on.
    window.ToolBtnSaveAsClick();
    const QString hexPath = keys + "/till keys.hex";
    QVERIFY(QFile::exists(hexPath));
    window.ToolBtnDownloadClick();
    // Neither saving nor downloading may raise any prompt.
    QVERIFY(prompter.Records().empty());

    // The loader shows itself for a moment, downloads and closes on its own.
    const std::string argument = hexPath.toStdString();
    // First waits until a process whose only argument is the hex path appears, then until it has
    // gone; the device is read only after that.
    QTRY_VERIFY_WITH_TIMEOUT(ProcessWithArgumentRuns(argument), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessWithArgumentRuns(argument), 90000);

    const std::string expected = HexFileBytes(hexPath);
    QVERIFY(!expected.empty());
    // The user area read back from the stopped simulator must equal the bytes listed in the
    // download file.
    QCOMPARE(device.StopAndReadUserArea(), expected);
}

BRONTEL_QT_TEST(EditorToKeypadTest);
#include "editor_to_keypad_e2e_test.moc"
