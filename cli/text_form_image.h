// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

// A definition in the text form, compiled in memory to the image the editor's Save would
// export; nothing is written.
struct TextFormImage {
    std::vector<uint8_t> image;
    std::vector<std::string> warnings;  // each naming the file
    std::string error;                  // the text form cannot be read; names line and column
    bool Ok() const { return error.empty(); }
};

// Nothing when path is no text form: a device file the loader reads itself (told by its
// extension), or a file whose contents are not a text form.
std::optional<TextFormImage> CompileTextForm(const std::string& path);

}  // namespace cli
