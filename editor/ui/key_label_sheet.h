// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>

#include "editor/model/keypad_types.h"

namespace editor {

// Printable key labels: for each level a block of 24 square labels laid out like the keypad
// (four columns), each the size of a keycap, with cut marks at the corners and the key
// number beside it. Texts may be empty (a blank template).
struct KeyLabelSheet {
    QString title;
    double keycapMm = 15.0;
    std::array<std::array<QString, kLevelCount>, kKeyCount> texts{};
};

inline constexpr double kMinKeycapMm = 8.0;
inline constexpr double kMaxKeycapMm = 30.0;

// Writes the sheet as a PDF (A4); the file is written whole or not at all. Returns an
// error text, empty on success.
QString WriteKeyLabelPdf(const QString& path, const KeyLabelSheet& sheet);

}  // namespace editor
