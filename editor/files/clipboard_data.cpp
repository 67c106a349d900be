// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/clipboard_data.h"

#include <algorithm>

#include "common/profile_file.h"
#include "common/text_util.h"
#include "editor/files/definition_file.h"
#include "editor/model/macro_entry.h"

namespace editor {

namespace {

// The private form's only section: Kind, Command_Prefix and the copied key's values all live in
// it.
constexpr const char* kSection = "Padwright317 Clipboard";
// Indexed by the numeric value of ClipData::Kind, so the order must follow the enum.
// ClipPrivateText writes the name at that index and ReadClipPrivateText turns a matching index
// back into the kind.
constexpr const char* kKindNames[] = {"Entries", "Macro", "Key"};

// A key's values read with a given prefix, through the definition reader, so the clipboard
// reads exactly as a file would.
std::optional<TKeyDataRec> ReadKey(const common::ProfileFile& ini, const std::string& section,
                                   uint8_t prefix) {
    // A scratch model carries the given prefix so the codes parse under the prefix they were
    // written with. The section is read into its key 0, which is returned.
    TKeypadClass scratch;
    scratch.SetCmdPrefix(prefix);
    std::vector<std::string> warnings;
    int dropped = 0;
    ReadKeySection(ini, section, 0, scratch, warnings, &dropped);
    // A key that does not come whole is no key to paste.
    if (!warnings.empty() || dropped > 0) {
        return std::nullopt;
    }
    return scratch.KeyData(0);
}

// True for "KEY" in any case followed by one or more characters that are all digits. For example,
// "key07" and "KEY12" pass, while "KEY" and "KEY1a" do not.
bool IsKeySectionName(const std::string& section) {
    if (section.size() < 4 || !common::EqualsNoCase(section.substr(0, 3), "KEY")) {
        return false;
    }
    return std::all_of(section.begin() + 3, section.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<int32_t> MacroEntriesOf(const TMacroData& macro) {
    // Entries before the first kEndOfMacro. When a macro has no end marker, all of its values are
    // returned.
    const auto end = std::find(macro.Values.begin(), macro.Values.end(), kEndOfMacro);
    return {macro.Values.begin(), end};
}

std::string ClipPlainText(const ClipData& data, uint8_t prefix, int key) {
    // Entries and Macro both hold their content in level 1 (Macro[0]). Only that level's codes
    // text goes out, without its name or auto-repeat flag.
    if (data.kind != ClipData::Kind::kKey) {
        return MakeCodesOf(data.key.Macro[0], prefix);
    }
    common::ProfileFile ini;
    // A Key is written as a [KEY<key>] section into an empty in-memory profile, and that profile's
    // text is the result.
    WriteKeySection(ini, "KEY" + std::to_string(key), data.key, prefix);
    return ini.Text();
}

std::string ClipPrivateText(const ClipData& data, uint8_t prefix) {
    common::ProfileFile ini;
    // Kind and Command_Prefix share the section with the key's own values, so the reader finds
    // everything in one place.
    ini.WriteString(kSection, "Kind", kKindNames[static_cast<int>(data.kind)]);
    ini.WriteInteger(kSection, "Command_Prefix", prefix);
    WriteKeySection(ini, kSection, data.key, prefix);
    return ini.Text();
}

std::optional<ClipData> ReadClipPrivateText(const std::string& text) {
    common::ProfileFile ini;
    ini.SetText(text);
    const std::string kind = ini.ReadString(kSection, "Kind", "");
    // A missing prefix reads as -1 and is refused, like any value that does not fit a byte.
    const int prefix = ini.ReadInteger(kSection, "Command_Prefix", -1);
    if (prefix < 0 || prefix > 0xFF) {
        return std::nullopt;
    }
    // A missing or unknown Kind matches none of the three names and gives nothing.
    for (int k = 0; k < 3; ++k) {
        if (kind == kKindNames[k]) {
            // Every kind reads the whole key back; the kind only says how the key's content is to
            // be used.
            auto key = ReadKey(ini, kSection, static_cast<uint8_t>(prefix));
            if (!key) {
                return std::nullopt;
            }
            return ClipData{static_cast<ClipData::Kind>(k), *key};
        }
    }
    return std::nullopt;
}

std::optional<ClipData> ReadClipPlainText(const std::string& text, uint8_t prefix) {
    common::ProfileFile ini;
    ini.SetText(text);
    // Only the first section that names a key and has a KeyType is taken. If that one is not
    // sound, the result is nothing and later sections are not tried.
    for (const std::string& section : ini.ReadSections()) {
        if (IsKeySectionName(section) && ini.ValueExists(section, "KeyType")) {
            if (auto key = ReadKey(ini, section, prefix)) {
                return ClipData{ClipData::Kind::kKey, *key};
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace editor
