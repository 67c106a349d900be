// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/program_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace editor {

QString ExecutableName(const QString& baseName) {
#ifdef Q_OS_WIN
    return baseName + ".exe";
#else
    return baseName.toLower();
#endif
}

namespace {

// Checked before starting, so a missing file or one without execute permission gives false at
// once.
bool IsRunnable(const QString& program) {
    QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

}  // namespace

bool QtProgramLauncher::Start(const QString& program, const QStringList& arguments) {
    if (!IsRunnable(program)) {
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The program runs with its own folder as working directory, so relative paths it opens
    // resolve beside it.
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    // The started process outlives this QProcess object; the result only says whether it started.
    return process.startDetached();
}

bool QtProgramLauncher::RunAndWait(const QString& program, const QStringList& arguments,
                                   const std::function<void()>& tick) {
    if (!IsRunnable(program)) {
        return false;
    }
    QProcess process;
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    // Let output reach the editor's own terminal rather than fill an unread pipe.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
#ifndef Q_OS_WIN
    // Its own process group: a Ctrl+C meant for the editor's terminal does not reach it.
    process.setChildProcessModifier([] { setpgid(0, 0); });
#endif
    process.start(program, arguments);
    // False when the program did not start within waitForStarted's default wait.
    if (!process.waitForStarted()) {
        return false;
    }
    // Waits in 500 ms slices so tick runs between them; the state check ends the loop when
    // waitForFinished returns false because the process has already stopped rather than because
    // the slice ran out.
    while (!process.waitForFinished(500)) {
        if (process.state() == QProcess::NotRunning) {
            break;
        }
        if (tick) {
            tick();
        }
    }
    // True whatever the exit code: only a failed start is reported as false.
    return true;
}

// A missing file gives kMissing before the desktop is asked; a refusal by openUrl gives kNoViewer.
DocumentOpen QtProgramLauncher::OpenDocument(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return DocumentOpen::kMissing;
    }
    // The path is made absolute first, since fromLocalFile keeps a relative path relative.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))
               ? DocumentOpen::kOpened
               : DocumentOpen::kNoViewer;
}

}  // namespace editor
