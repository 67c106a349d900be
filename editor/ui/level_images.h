// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <array>

namespace editor {

// LevelImages: image 1 marks a level-shift key, image 2 a level-toggle key (index = the key
// type); image 0 is empty.
std::array<QIcon, 3> MakeLevelImages();

}  // namespace editor
