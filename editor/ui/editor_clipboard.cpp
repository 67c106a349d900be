// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/editor_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace editor {

void PutOnClipboard(const ClipData& data, uint8_t prefix, int key) {
    // QClipboard takes ownership of the mime data passed to setMimeData, so no delete follows.
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(ClipPlainText(data, prefix, key)));
    mime->setData(kClipMimeType, QByteArray::fromStdString(ClipPrivateText(data, prefix)));
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::optional<ClipData> ReadClipboard(uint8_t prefix) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime == nullptr) {
        return std::nullopt;
    }
    // The private form is tried first. If it does not parse, the plain text beside it is read
    // instead.
    if (mime->hasFormat(kClipMimeType)) {
        if (auto data = ReadClipPrivateText(mime->data(kClipMimeType).toStdString())) {
            return data;
        }
    }
    if (mime->hasText()) {
        // Plain text is read under the caller's prefix.
        return ReadClipPlainText(mime->text().toStdString(), prefix);
    }
    return std::nullopt;
}

std::optional<std::string> ClipboardOutsideText() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Returns nothing when the editor's own form is present, even alongside text, so such a paste
    // goes through ReadClipboard instead.
    if (mime == nullptr || mime->hasFormat(kClipMimeType) || !mime->hasText()) {
        return std::nullopt;
    }
    return mime->text().toStdString();
}

}  // namespace editor
