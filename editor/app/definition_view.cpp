// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/app/definition_view.h"

#include "common/sha256.h"
#include "editor/files/definition_text.h"
#include "editor/files/download_file.h"
#include "editor/files/macro_notation.h"
#include "editor/model/keypad_model.h"
#include "editor/model/macro_entry.h"

namespace editor {

// Level-switch slots are computed before BuildUserImage, as CompileDefinition does before its
// export. The view is always marked as not read from an image.
DefinitionView ViewOfContent(const std::string& path, const TKeypadContent& content) {
    TKeypadClass model;
    model.SetContent(content);
    model.ComputeLevelSwitchSlots();
    return {path, false, content, BuildUserImage(model)};
}

ViewRead ReadDefinitionView(const std::string& path) {
    ViewRead read;
    TKeypadClass model;
    // A missing file gets its own message; other failures pass the loader's message through. The
    // loader's notes follow its warnings in one list.
    FileResult loaded = LoadAnyDefinition(model, path);
    if (loaded.status == FileResult::kNotFound) {
        read.message = "Cannot read \"" + path + "\": No such file or directory";
        return read;
    }
    if (!loaded.Ok()) {
        read.message = loaded.message;
        return read;
    }
    read.warnings = loaded.warnings;
    read.warnings.insert(read.warnings.end(), loaded.notes.begin(), loaded.notes.end());
    read.view = ViewOfContent(path, model.Content());
    return read;
}

std::vector<LevelRow> LevelRows(const TKeypadContent& content) {
    std::vector<LevelRow> rows;
    // The command prefix is a property of the whole definition, and each level's notation is
    // written with it.
    const uint8_t prefix = content.properties.CmdPrefix;
    for (int key = 0; key < kKeyCount; ++key) {
        for (int level = 0; level < kLevelCount; ++level) {
            const TMacroData& macro =
                content.keys[static_cast<size_t>(key)].Macro[static_cast<size_t>(level)];
            LevelRow row{key, level, macro.Name, macro.AutoRepeat, {}, {}};
            for (int32_t entry : macro.Values) {
                // The end marker is not kept, and any values after it are ignored.
                if (entry == kEndOfMacro) {
                    break;
                }
                row.entries.push_back(entry);
            }
            // A level with no entries, no name and no auto-repeat is left out. Rows that remain
            // come in key order, then level order.
            if (row.entries.empty() && row.name.empty() && !row.autoRepeat) {
                continue;
            }
            row.notation = MacroNotation(row.entries, prefix);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// Counted from 1: KeyLabel(2) gives "Key 3", and LevelLabel(2, 0) gives "Key 3, level 1".
std::string KeyLabel(int key) {
    return "Key " + std::to_string(key + 1);
}

std::string LevelLabel(int key, int level) {
    return KeyLabel(key) + ", level " + std::to_string(level + 1);
}

std::string ShowText(const DefinitionView& view) {
    // No path: git shows a listing of a temporary copy, whose name means nothing.
    std::string text = "Image: " + std::to_string(view.image.size()) + " bytes, SHA-256 " +
                       common::Sha256Hex(view.image.data(), view.image.size()) + "\n";
    if (view.fromImage) {
        text += "(read from a download file: it holds no names and no download delay)\n";
    }
    for (const PropertyText& property : PropertyTexts(view.content.properties)) {
        // A download file holds no download delay, so its value here would mean nothing.
        if (view.fromImage && property.name == "download-delay") {
            continue;
        }
        text += property.label + ": " + property.Shown() + "\n";
    }
    for (int key = 0; key < kKeyCount; ++key) {
        const TKeyType type = view.content.keys[static_cast<size_t>(key)].KeyType;
        // Only keys that are not normal get a type line.
        if (type != ktNormal) {
            text += KeyLabel(key) + ": " + KeyTypeName(type) + " key\n";
        }
    }
    // Levels are listed in the same order and format for each definition, so equal contents give
    // equal listings.
    for (const LevelRow& row : LevelRows(view.content)) {
        text += LevelLabel(row.key, row.level);
        if (!row.name.empty()) {
            text += " " + QuoteName(row.name);
        }
        if (row.autoRepeat) {
            text += " (auto-repeat)";
        }
        text += ": " + row.notation + "\n";
    }
    return text;
}

}  // namespace editor
