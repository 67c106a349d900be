// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "editor/files/clipboard_data.h"

namespace editor {

// The editor's own clipboard format; other programs see the plain text beside it.
inline constexpr const char* kClipMimeType = "application/x-padwright317";

// Puts data on the system clipboard in both forms (key: the key's index, for the plain text
// of a whole key).
void PutOnClipboard(const ClipData& data, uint8_t prefix, int key);

// What the clipboard holds for the editor: its own form when present, else a key section of a
// definition file as plain text, read under the definition's prefix. Nothing otherwise.
std::optional<ClipData> ReadClipboard(uint8_t prefix);

// The clipboard's plain text when it holds no form of the editor's own (a paste types it).
std::optional<std::string> ClipboardOutsideText();

}  // namespace editor
