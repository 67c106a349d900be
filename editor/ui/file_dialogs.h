// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace editor {

// What a file dialog is set up with. The filter is written "Description|pattern|...", the
// way the editor names its filters; QtFileDialogs turns it into Qt's form.
struct FileDialogSetup {
    QString title;
    QString filter;
    QString defaultSuffix;
    QString directory;
    QString fileName;
};

// The open and save dialogs behind a small interface, so tests can answer them.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> OpenFile(QWidget* parent, const FileDialogSetup& setup) = 0;
    // Asks before overwriting an existing file.
    virtual std::optional<QString> SaveFile(QWidget* parent, const FileDialogSetup& setup) = 0;
};

class QtFileDialogs : public FileDialogs {
public:
    std::optional<QString> OpenFile(QWidget* parent, const FileDialogSetup& setup) override;
    std::optional<QString> SaveFile(QWidget* parent, const FileDialogSetup& setup) override;
};

// "Custom Keyboard Definition (*.ckd)|*.ckd|All Files (*.*)|*.*" ->
// "Custom Keyboard Definition (*.ckd);;All Files (*)".
QString QtFilterFromPipes(const QString& filter);

}  // namespace editor
