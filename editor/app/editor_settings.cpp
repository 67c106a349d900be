// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/app/editor_settings.h"

#include "common/data_folder.h"
#include "common/kavlo_ini.h"
#include "common/profile_file.h"

namespace editor {

namespace {

namespace ki = common::kavlo_ini;

// The one section of the editor's own INI file that the start-box and colour settings are read
// from and written to.
constexpr const char* kConfiguration = "CONFIGURATION";

// Puts a slash between folder and name only when the folder is non-empty and does not already end
// in one. For example, "data" and "data/" both give "data/x.ini", and an empty folder gives the
// bare name, a path relative to the working folder.
std::string Join(const std::string& folder, const char* name) {
    if (!folder.empty() && folder.back() != '/') {
        return folder + "/" + name;
    }
    return folder + name;
}

}  // namespace

bool ReadHideStartBox(const std::string& dataFolder) {
    common::ProfileFile ini(Join(dataFolder, common::kEditorIniName));
    // A missing file reads as false, so the notice is shown. Hide_StartBox is looked up only when
    // the file is there.
    return ini.Exists() && ini.ReadBool(kConfiguration, "Hide_StartBox", false);
}

void WriteHideStartBox(const std::string& dataFolder) {
    common::ProfileFile ini(Join(dataFolder, common::kEditorIniName));
    // The model number is written beside the flag on every call, before Save writes the file out.
    ini.WriteString(kConfiguration, "Model_Number", "Padwright317");
    ini.WriteInteger(kConfiguration, "Hide_StartBox", 1);
    ini.Save();
}

bool ReadClassicColours(const std::string& dataFolder) {
    common::ProfileFile ini(Join(dataFolder, common::kEditorIniName));
    // There is no Exists check here; a missing file or key falls back to ReadBool's default of
    // false.
    return ini.ReadBool(kConfiguration, "Classic_Colours", false);
}

void WriteClassicColours(const std::string& dataFolder, bool classic) {
    common::ProfileFile ini(Join(dataFolder, common::kEditorIniName));
    ini.WriteInteger(kConfiguration, "Classic_Colours", classic ? 1 : 0);
    ini.Save();
}

std::optional<PortStatus> ReadPortStatus(const std::string& dataFolder) {
    common::ProfileFile ini(Join(dataFolder, common::kKavloIniName));
    // A missing key reads as 0, which shows "not set" in red. A negative value gives nothing, so
    // the panel keeps its text.
    const int port = ini.ReadInteger(ki::kPortSection, ki::kComPort, 0);
    if (port < 0) {
        return std::nullopt;
    }
    if (port == 0) {
        return PortStatus{"Port: <not set>", PortStatus::Colour::kRed};
    }
    std::string text = "Port: COM" + std::to_string(port);
    // The type letter is matched in either case, and anything else, including the "?" default,
    // adds no suffix. For example, port 3 with type "u" gives "Port: COM3 (USB)" in green.
    const std::string type = ini.ReadString(ki::kPortSection, ki::kComType, "?");
    if (type == "U" || type == "u") {
        text += " (USB)";
    } else if (type == "R" || type == "r") {
        text += " (DB9)";
    } else if (type == "V" || type == "v") {
        text += " (CDC)";
    }
    return PortStatus{text, PortStatus::Colour::kGreen};
}

int ReadConfiguredComPort(const std::string& dataFolder) {
    common::ProfileFile ini(Join(dataFolder, common::kKavloIniName));
    // The Exists check makes a missing file give 0 as well as a missing key.
    return ini.Exists() ? ini.ReadInteger(ki::kPortSection, ki::kComPort, 0) : 0;
}

}  // namespace editor
