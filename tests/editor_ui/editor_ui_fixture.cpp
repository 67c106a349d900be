// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor_ui_fixture.h"

#include <QElapsedTimer>
#include <QTest>

#include "editor/app/editor_folders.h"
#include "tests/support/common_fakes/scripted_prompter.h"

namespace editor::test {

// Both folders are made up front so that stub programs and data files written later have a parent
// folder; mkpath also succeeds when a folder already exists.
EditorFixture::EditorFixture() {
    QDir().mkpath(DataFolder());
    QDir().mkpath(ProgramFolder());
}

// Each call builds a new bundle that points at this fixture's own fakes, so every window made from
// one fixture shares a single prompter, dialog queue and launcher, and their records pile up
// across windows.
EditorServices EditorFixture::Services() {
    EditorServices s;
    s.prompter = &prompter;
    s.fileDialogs = &dialogs;
    s.launcher = &launcher;
    s.folders = BuildEditorFolders(DataFolder().toStdString(), true);
    s.programFolder = ProgramFolder();
    return s;
}

std::unique_ptr<TfrmMain> EditorFixture::MakeWindow(const QStringList& arguments) {
    return std::make_unique<TfrmMain>(Services(), arguments);
}

// The script writes into a .tmp file and renames it to .args only after the last argument, so
// StubArguments, which waits for .args to appear, never sees a half-written list; the owner-only
// execute bit lets the shell start it.
void EditorFixture::AddStubProgram(const QString& baseName, const QString& extra) {
    const QString path = QDir(ProgramFolder()).filePath(ExecutableName(baseName));
    const QString script = QString(
                               "#!/bin/sh\n"
                               "out=\"$0.args.tmp\"\n"
                               "echo \"$#\" > \"$out\"\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                               "mv \"$out\" \"$0.args\"\n"
                               "%1\n")
                               .arg(extra);
    WriteFile(path, script.toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Polls every 20 ms, processing events, for at most 5000 ms; if the file never appears ReadFile
// gives empty bytes, whose single empty line is dropped, so the result is an empty list. Arguments
// "a" and "b" give {"2", "a", "b"} once the trailing newline's empty element is removed.
QStringList EditorFixture::StubArguments(const QString& baseName) {
    const QString path = QDir(ProgramFolder()).filePath(ExecutableName(baseName) + ".args");
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < 5000) {
        QTest::qWait(20);
    }
    QStringList lines = QString::fromUtf8(ReadFile(path)).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// A file that cannot be opened is left unwritten without any report; a caller only finds out by
// reading it back.
void EditorFixture::WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

// A missing or unreadable file gives empty bytes, the same as an empty file.
QByteArray EditorFixture::ReadFile(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<int32_t> Entries(TKeypadClass& model) {
    return Entries(model, model.Key(), model.Level());
}

std::vector<int32_t> Entries(const TKeypadClass& model, int key, int level) {
    const TMacroData& m = model.MacroAt(key, level);
    std::vector<int32_t> out;
    for (int32_t v : m.Values) {
        // -1 ends the macro, so values after the first -1 are left out, and a macro with no -1 is
        // copied whole.
        if (v == -1) {
            break;
        }
        out.push_back(v);
    }
    return out;
}

QStringList Messages(const testsupport::ScriptedPrompter& prompter) {
    QStringList out;
    for (const auto& r : prompter.Records()) {
        out << QString::fromStdString(r.text);
    }
    return out;
}

}  // namespace editor::test
