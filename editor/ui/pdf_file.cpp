// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/pdf_file.h"

#include <QFile>
#include <QPdfWriter>
#include <filesystem>

namespace editor {

// The writer sits in its own block so that its destructor finishes and closes the .part file
// before the file's size is read and it is renamed.
QString WritePdfFile(const QString& path, const std::function<bool(QPdfWriter&)>& paint) {
    const QString partial = path + ".part";
    bool painted = false;
    {
        QPdfWriter writer(partial);
        writer.setCreator("Padwright317");
        painted = paint(writer);
    }
    std::error_code ec;
    if (painted && QFile(partial).size() > 0) {
        std::filesystem::rename(partial.toStdString(), path.toStdString(), ec);
    }
    // A rename that worked leaves no .part file, so one still there means painting failed, the
    // file came out empty or the rename failed; it is then removed.
    if (!painted || QFile(partial).exists()) {
        QFile::remove(partial);
        return "Could not write " + path + ".";
    }
    return {};
}

}  // namespace editor
