// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

namespace loader {

// The boxes of the main window's "Target" panel that the commands fill.
enum class Box {
    kFileName,     // edFileName
    kFileType,     // edFileType
    kFilePort,     // edFilePort
    kFilePort2,    // edFilePort2
    kBrontel,      // edBrontel
    kFirmware,     // edFirmware
    kBrontel2,     // edBrontel2
    kModelNumber,  // edModelNumber
    kBootloader,   // edBootloader
    kNv,           // edNV
    kRom,          // edROM
};
inline constexpr int kBoxCount = 11;

// Labels whose font colour tells the user how a step went.
enum class Label { kFileName, kFileType, kFilePort, kBrontel };
inline constexpr int kLabelCount = 4;
enum class LabelColor { kDefault, kGreen, kRed };

enum class ToolButton { kOpen, kDownload, kPort, kEraseRom, kEraseNv, kExit };
inline constexpr int kToolButtonCount = 6;

// What the window shows besides its log: the panel's boxes and labels, which tool buttons
// are enabled, and whether device work keeps the program busy (the hourglass). The commands
// change it; a window draws it.
struct TargetPanel {
    std::array<std::string, kBoxCount> boxes;
    std::array<LabelColor, kLabelCount> labels{};
    // As the window is created: the erase buttons wait for an identification.
    std::array<bool, kToolButtonCount> buttons = {true, true, true, false, false, true};
    bool busy = false;

    const std::string& Text(Box box) const { return boxes[static_cast<int>(box)]; }
    std::string& Text(Box box) { return boxes[static_cast<int>(box)]; }
    LabelColor Color(Label label) const { return labels[static_cast<int>(label)]; }
    LabelColor& Color(Label label) { return labels[static_cast<int>(label)]; }
    bool Enabled(ToolButton button) const { return buttons[static_cast<int>(button)]; }
    bool& Enabled(ToolButton button) { return buttons[static_cast<int>(button)]; }
};

}  // namespace loader
