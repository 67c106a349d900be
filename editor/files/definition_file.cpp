// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/definition_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include "common/atomic_file.h"
#include "common/file_read.h"
#include "common/profile_file.h"
#include "common/text_util.h"
#include "common/utf8_path.h"
#include "editor/files/name_text.h"

namespace editor {

namespace {

constexpr const char* kGlobal = "GLOBAL_PARAMETERS";

struct LevelKeys {
    const char* autoRepeat;
    const char* codesWritten;
    const char* codesRead;
    const char* name;
};
constexpr LevelKeys kLevelKeys[kLevelCount] = {
    {"L1_AutoRepeat", "Level_1_Codes", "LEVEL_1_CODES", "Level_1_Name"},
    {"L2_AutoRepeat", "Level_2_Codes", "LEVEL_2_CODES", "Level_2_Name"},
};

std::string KeySection(int key) {
    return "KEY" + std::to_string(key);
}

// The key number of a section: its name from the fourth character on, as an integer.
std::optional<int> SectionKeyNumber(const std::string& section) {
    const std::string digits = section.size() > 3 ? section.substr(3) : std::string();
    constexpr int kNoNumber = INT_MIN;
    const int number = common::ParseProfileInteger(digits, kNoNumber);
    if (number == kNoNumber) {
        return std::nullopt;
    }
    return number;
}

uint8_t LowByte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

void ReadGlobals(const common::ProfileFile& ini, TKeypadClass& model) {
    model.SetDownloadDelay(ini.ReadInteger(kGlobal, "DOWNLOAD_DELAY", 0));
    model.SetKeyRollOver(LowByte(ini.ReadInteger(kGlobal, "Key_Roll_Over", 2)));
    model.SetCharacterPacing(LowByte(ini.ReadInteger(kGlobal, "Character_Pacing", 2)));
    model.SetLEDBehavior(LowByte(ini.ReadInteger(kGlobal, "LED_Function", 1)));
    model.SetBaudRate(LowByte(ini.ReadInteger(kGlobal, "Baud_Rate", 3)));
    model.SetWordFormat(LowByte(ini.ReadInteger(kGlobal, "Word_Format", 8)));
    model.SetCmdPrefix(LowByte(ini.ReadInteger(kGlobal, "Command_Prefix", 64)));
    model.SetOpMode(LowByte(ini.ReadInteger(kGlobal, "Operating_Mode", 0)));
    if (model.KeyRollOver() > kMaxKeyRollOver) {
        model.SetKeyRollOver(kDefaultKeyRollOver);
    }
    if (model.KeyRollOver() == 0) {
        model.SetKeyRollOver(1);
    }
    // A negative serial number has no BCD form; it reads as 0.
    model.SetCdcSerialNo(
        std::clamp(ini.ReadInteger(kGlobal, "CDC_Serial_No", 1), 0, kMaxCdcSerialNo));
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(common::Utf8Path(path), ec);
}

}  // namespace

void ReadKeySection(const common::ProfileFile& ini, const std::string& section, int key,
                    TKeypadClass& model, std::vector<std::string>& warnings, int* dropped,
                    std::vector<std::string>* cut) {
    model.SetKey(static_cast<uint8_t>(key));
    model.SetKeytype(LowByte(ini.ReadInteger(section, "KeyType", 0)));
    for (int level = 0; level < kLevelCount; ++level) {
        const LevelKeys& names = kLevelKeys[level];
        model.SetLevel(static_cast<uint8_t>(level));
        model.SetCanAutoRepeat(ini.ReadBool(section, names.autoRepeat, false));
        int levelDropped = 0;
        if (!ParseMacroCodes(model, ini.ReadString(section, names.codesRead, ""), &levelDropped)) {
            warnings.push_back("[" + section + "] " + names.codesWritten +
                               ": the codes are not readable to the end; the macro keeps the "
                               "codes before the fault.");
        }
        if (dropped != nullptr) {
            *dropped += levelDropped;
        }
        if (levelDropped > 0 && cut != nullptr) {
            cut->push_back("key " + std::to_string(key) + ", level " + std::to_string(level + 1) +
                           " ([" + section + "] " + names.codesWritten +
                           "): the macro is longer than 100 bytes; only the entries that fit "
                           "were kept.");
        }
        model.SetMacroName(NameFromFile(ini.ReadString(section, names.name, "")));
    }
}

void WriteKeySection(common::ProfileFile& ini, const std::string& section, const TKeyDataRec& key,
                     uint8_t prefix) {
    ini.WriteInteger(section, "KeyType", key.KeyType & 0x7F);
    for (int level = 0; level < kLevelCount; ++level) {
        const LevelKeys& names = kLevelKeys[level];
        const TMacroData& macro = key.Macro[level];
        ini.WriteBool(section, names.autoRepeat, macro.AutoRepeat);
        ini.WriteString(section, names.codesWritten, MakeCodesOf(macro, prefix));
        ini.WriteString(section, names.name, NameForFile(macro.Name));
    }
}

FileResult LoadDefinitionFile(TKeypadClass& model, const std::string& path) {
    FileResult result;
    if (common::ExceedsDeviceFileCap(path)) {
        return FileResult::Failed("Cannot open \"" + path + "\": the file is larger than " +
                                  common::kDeviceFileCapText +
                                  ", more than any keypad definition can be.");
    }
    common::ProfileFile ini(path);
    if (!ini.Exists()) {
        // Only a file that is not there is passed over; a folder the user may not enter, a
        // name too long or a folder in the file's place fails with the system's reason.
        if (ini.LoadError() == ENOENT) {
            result.status = FileResult::kNotFound;
            return result;
        }
        return FileResult::Failed(common::FileErrorMessage("Cannot read", path, ini.LoadError()) +
                                  ".");
    }
    if (ini.IsUtf16()) {
        return FileResult::Failed("Cannot open \"" + path + "\": it " + common::kUtf16Advice + ".");
    }

    // A file in which nothing of a definition is found (junk, another kind of text) is no
    // empty definition: opening it must not pass off the defaults as its content.
    const std::vector<std::string> sections = ini.ReadSections();
    const bool anyDefinitionSection =
        std::any_of(sections.begin(), sections.end(), [](const std::string& section) {
            const std::optional<int> key = SectionKeyNumber(section);
            return common::EqualsNoCase(section, kGlobal) || (key && *key >= 0 && *key < kKeyCount);
        });
    if (!anyDefinitionSection) {
        // A binary file or other text: what is not there is the definition, not the name of
        // some section that its bytes happen to form.
        return FileResult::Failed(
            "Cannot open \"" + path +
            "\": no keypad definition was found in it (it has no GLOBAL_PARAMETERS "
            "or KEY0 to KEY23 section).");
    }
    bool definitionFound = false;
    TKeypadClass loaded;
    loaded.bViewInHex = model.bViewInHex;
    ReadGlobals(ini, loaded);
    std::array<std::string, kKeyCount> readFrom;
    for (const std::string& section : sections) {
        if (common::EqualsNoCase(section, kGlobal)) {
            definitionFound = true;
            continue;
        }
        const std::optional<int> key = SectionKeyNumber(section);
        if (!key) {
            return FileResult::Failed("Cannot open \"" + path + "\": section [" + section +
                                      "] does not name a key ('" +
                                      (section.size() > 3 ? section.substr(3) : std::string()) +
                                      "' is not a valid integer value).");
        }
        if (*key < 0 || *key >= kKeyCount) {
            result.warnings.push_back("[" + section + "] was skipped: there is no key " +
                                      std::to_string(*key) + " (keys are numbered 0 to 23).");
            continue;
        }
        // Every section for a key is read, in file order, as the format has always been read;
        // a second one ([KEY1] after [KEY01]) is worth a word, since the save keeps only one.
        std::string& first = readFrom[static_cast<size_t>(*key)];
        if (first.empty()) {
            first = section;
        } else {
            result.warnings.push_back("[" + section + "] names key " + std::to_string(*key) +
                                      " as [" + first +
                                      "] does: both were read in file order; the later one's "
                                      "type, names and auto-repeat flags replace the earlier "
                                      "ones, and its codes go in front.");
        }
        ReadKeySection(ini, section, *key, loaded, result.warnings, nullptr, &result.notes);
        definitionFound = true;
    }
    if (!definitionFound) {
        return FileResult::Failed(
            "Cannot open \"" + path +
            "\": no keypad definition was found in it (it has no GLOBAL_PARAMETERS "
            "or KEY0 to KEY23 section).");
    }
    loaded.SetKey(0);
    loaded.SetLevel(0);
    model = loaded;
    return result;
}

FileResult SaveDefinitionFile(TKeypadClass& model, const std::string& path) {
    std::string text;
    FileResult result = DefinitionFileText(model, path, text);
    if (!result.Ok()) {
        return result;
    }
    try {
        common::WriteFileAtomically(path, text);
    } catch (const std::system_error& e) {
        return FileResult::Failed(e.what());
    }
    return result;
}

FileResult DefinitionFileText(TKeypadClass& model, const std::string& path, std::string& text) {
    common::ProfileFile ini(path);
    if (FileExists(path) && !ini.Exists()) {
        // Writing over a file we could not read would lose whatever else it holds.
        return FileResult::Failed(common::FileErrorMessage("Cannot read", path, ini.LoadError()) +
                                  "; it was not changed.");
    }
    if (ini.IsUtf16()) {
        // Our lines appended to UTF-16 text would make a file that nothing reads.
        return FileResult::Failed(
            "Cannot save \"" + path +
            "\": the file there is UTF-16 text, which cannot hold the definition; it "
            "was not changed. Save under another name.");
    }
    // A section such as "KEY05" also addresses key 5; left in the file beside the "KEY5"
    // written below, the next load would append its codes to the key a second time.
    for (const std::string& section : ini.ReadSections()) {
        const std::optional<int> key = SectionKeyNumber(section);
        if (key && *key >= 0 && *key < kKeyCount &&
            !common::EqualsNoCase(section, KeySection(*key))) {
            ini.EraseSection(section);
        }
    }

    model.ResetLevelSwitchSlots();
    ini.WriteString(kGlobal, "MODEL_NUMBER", "Padwright317");
    ini.WriteInteger(kGlobal, "DOWNLOAD_DELAY", model.DownloadDelay());
    ini.WriteInteger(kGlobal, "MACRO_LENGTH", 200);
    ini.WriteInteger(kGlobal, "LEVEL1_LENGTH", 100);
    ini.WriteInteger(kGlobal, "Key_Roll_Over", model.KeyRollOver());
    ini.WriteInteger(kGlobal, "Character_Pacing", model.CharacterPacing());
    ini.WriteInteger(kGlobal, "LED_Function", model.LEDBehavior());
    ini.WriteInteger(kGlobal, "Baud_Rate", model.BaudRate());
    ini.WriteInteger(kGlobal, "Word_Format", model.WordFormat());
    ini.WriteInteger(kGlobal, "Command_Prefix", model.CmdPrefix());
    ini.WriteInteger(kGlobal, "Operating_Mode", model.OpMode());
    ini.WriteInteger(kGlobal, "CDC_Serial_No", model.CdcSerialNo());

    for (int key = 0; key < kKeyCount; ++key) {
        WriteKeySection(ini, KeySection(key), model.KeyData(key), model.CmdPrefix());
        model.RecordLevelSwitchKey(static_cast<uint8_t>(key));
    }

    text = ini.Text();
    return {};
}

}  // namespace editor
