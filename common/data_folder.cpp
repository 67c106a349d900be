// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/data_folder.h"

#include "common/utf8_path.h"

namespace common {

std::string DataFolder() {
    // Appends the platform's preferred separator, '\' on Windows and '/' elsewhere, so callers can
    // add a file name directly.
    return Utf8String(Utf8Path(DocumentsFolder()) / "Quorvel" / "Padwright317") +
           static_cast<char>(std::filesystem::path::preferred_separator);
}

}  // namespace common
