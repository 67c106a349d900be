// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QPdfWriter;

namespace editor {

// Writes a PDF to path through path + ".part", renamed into place only once paint has drawn
// it and the file holds something, so that a failed write never leaves a cut PDF under the
// name. paint returns false when it could not draw. Returns the message for the user, empty
// after a success.
QString WritePdfFile(const QString& path, const std::function<bool(QPdfWriter&)>& paint);

}  // namespace editor
