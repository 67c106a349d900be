// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace editor {

// How opening a document went.
enum class DocumentOpen { kOpened, kMissing, kNoViewer };

// Starts other programs and opens documents. Programs get an argument list, never a shell
// command line, so a path cannot change what is run.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts program without waiting; false when it could not be started.
    virtual bool Start(const QString& program, const QStringList& arguments) = 0;
    // Starts program in its own process group and waits for it to end, calling tick every
    // 500 ms meanwhile; false when it could not be started.
    virtual bool RunAndWait(const QString& program, const QStringList& arguments,
                            const std::function<void()>& tick) = 0;
    // Opens a document with the desktop's program for it.
    virtual DocumentOpen OpenDocument(const QString& path) = 0;
};

class QtProgramLauncher : public ProgramLauncher {
public:
    bool Start(const QString& program, const QStringList& arguments) override;
    bool RunAndWait(const QString& program, const QStringList& arguments,
                    const std::function<void()>& tick) override;
    DocumentOpen OpenDocument(const QString& path) override;
};

// The file name of one of the tool set's programs on this platform: "Kavlo" gives
// "Kavlo.exe" on Windows and "kavlo" elsewhere.
QString ExecutableName(const QString& baseName);

}  // namespace editor
