// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <deque>
#include <memory>
#include <vector>

#include "common/prompter.h"
#include "editor/ui/file_dialogs.h"
#include "editor/ui/main_window.h"
#include "editor/ui/program_launcher.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/common_fakes/scripted_prompter.h"
#include "tests/support/qt/qt_test.h"

namespace editor::test {

// Answers the file dialogs from a queue (nothing queued: cancelled) and records their setup.
class FakeFileDialogs : public FileDialogs {
public:
    void Push(const std::optional<QString>& answer) {
        answers_.push_back(answer.value_or(QString()));
    }
    std::optional<QString> OpenFile(QWidget*, const FileDialogSetup& setup) override {
        opened.push_back(setup);
        return Next();
    }
    std::optional<QString> SaveFile(QWidget*, const FileDialogSetup& setup) override {
        saved.push_back(setup);
        return Next();
    }
    std::vector<FileDialogSetup> opened;
    std::vector<FileDialogSetup> saved;

private:
    std::optional<QString> Next() {
        if (answers_.empty()) {
            return std::nullopt;
        }
        const QString a = answers_.front();
        answers_.pop_front();
        if (a.isNull()) {
            return std::nullopt;
        }
        return a;
    }
    std::deque<QString> answers_;  // a null string stands for a cancelled dialog
};

// Starts programs for real (tests put stub scripts in the program folder) but only records
// the documents it is asked to open; a document "opens" when the file exists and a viewer is
// said to be there.
class RecordingLauncher : public QtProgramLauncher {
public:
    DocumentOpen OpenDocument(const QString& path) override {
        documents.push_back(path);
        if (!QFileInfo(path).isFile()) {
            return DocumentOpen::kMissing;
        }
        return viewer ? DocumentOpen::kOpened : DocumentOpen::kNoViewer;
    }
    std::vector<QString> documents;
    bool viewer = true;
};

// A temporary data folder and program folder, the fakes, and a main window over them.
class EditorFixture {
public:
    EditorFixture();

    QString DataFolder() const { return Path("data/"); }
    QString ProgramFolder() const { return Path("bin"); }
    QString Path(const QString& name) const {
        return QString::fromStdString(dir_.File(name.toStdString()));
    }
    EditorServices Services();
    std::unique_ptr<TfrmMain> MakeWindow(const QStringList& arguments = {});

    // A stub program in the program folder that writes its argument count and arguments, one
    // a line, to <program>.args; extra is run after that.
    void AddStubProgram(const QString& baseName, const QString& extra = {});
    // The lines the stub wrote, waiting up to a few seconds for a program started detached.
    QStringList StubArguments(const QString& baseName);
    void WriteFile(const QString& path, const QByteArray& bytes);
    QByteArray ReadFile(const QString& path) const;

    testsupport::ScriptedPrompter prompter;
    FakeFileDialogs dialogs;
    RecordingLauncher launcher;

private:
    testsupport::TempFolder dir_;
};

// The entries of the model's current macro, up to the end marker.
std::vector<int32_t> Entries(TKeypadClass& model);
// The entries of any key and level.
std::vector<int32_t> Entries(const TKeypadClass& model, int key, int level);
// The texts of the prompter's messages, in order.
QStringList Messages(const testsupport::ScriptedPrompter& prompter);

}  // namespace editor::test
