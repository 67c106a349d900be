// SPDX-License-Identifier: GPL-3.0-or-later
// The INI layer: any bytes parse, every lookup stays inside the text, a write is read back,
// and the text as saved parses to the same sections.
#include <cstdlib>
#include <string>

#include "common/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    common::ProfileFile ini;
    ini.SetText(text);
    const auto sections = ini.ReadSections();
    // A few lookups reach every path; reading every key of a large file only costs time.
    for (size_t s = 0; s < sections.size() && s < 4; ++s) {
        const auto keys = ini.ReadSectionKeys(sections[s]);
        for (size_t k = 0; k < keys.size() && k < 4; ++k) {
            ini.ReadInteger(sections[s], keys[k], 7);
            ini.ReadString(sections[s], keys[k], "");
        }
    }
    common::ParseProfileInteger(text, 0);

    common::ProfileFile again;
    again.SetText(ini.Text());
    if (!ini.IsUtf16() && !again.IsUtf16() && again.ReadSections() != sections) {
        std::abort();  // saving must not change what the file holds
    }
    if (!ini.IsUtf16()) {
        ini.WriteString("Fuzz Section", "Key", "value");
        ini.WriteInteger(sections.empty() ? "S" : sections.front(), "Number", -42);
        if (ini.ReadString("fuzz section", "KEY", "") != "value" ||
            ini.ReadInteger(sections.empty() ? "S" : sections.front(), "number", 0) != -42) {
            std::abort();  // a value written is the value read
        }
    }
    ini.EraseSection("Fuzz Section");
    return 0;
}
