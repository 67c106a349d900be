// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/keypad_content.h"

namespace editor {

// A definition as show, diff, compare and the printed sheet present it: its contents and the
// user definition image it gives. A definition read back from a download file has no names
// and no download delay (the image holds neither), and its character pacing is even.
struct DefinitionView {
    std::string path;
    bool fromImage = false;
    TKeypadContent content;
    std::vector<uint8_t> image;  // as the editor exports it, or as the download file holds it
};

// The view of a definition's contents; the image is the editor's export of them.
DefinitionView ViewOfContent(const std::string& path, const TKeypadContent& content);

// Reads a .ckd or a text form file. On failure message names the file and the fault.
struct ViewRead {
    DefinitionView view;
    std::string message;
    std::vector<std::string> warnings;
    bool Ok() const { return message.empty(); }
};
ViewRead ReadDefinitionView(const std::string& path);

// One level that holds anything (entries, a name or auto-repeat), in key order.
struct LevelRow {
    int key = 0;    // 0 to 23
    int level = 0;  // 0 or 1
    std::string name;
    bool autoRepeat = false;
    std::vector<int32_t> entries;
    std::string notation;
};
std::vector<LevelRow> LevelRows(const TKeypadContent& content);

// "Key 3" / "Key 3, level 1" for a person (keys and levels counted from 1).
std::string KeyLabel(int key);
std::string LevelLabel(int key, int level);

// The listing that `kavlo-cli show` prints: the global properties, then each key and level
// that holds anything. One line each, so that two listings compare line by line.
std::string ShowText(const DefinitionView& view);

}  // namespace editor
