// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace editor {

// Outcome of a definition file or download file operation. The editor shows message in a
// message box when the operation failed; warnings tell about parts of a file that were read
// as far as they were sound (the operation itself succeeded).
struct FileResult {
    enum Status {
        kDone,      // loaded, saved or exported
        kNotFound,  // load only: no file at the path; nothing changed, nothing to report
        kFailed,    // nothing changed in the model; message says why
    };
    Status status = kDone;
    std::string message;

    static FileResult Failed(std::string why) {
        FileResult result;
        result.status = kFailed;
        result.message = std::move(why);
        return result;
    }
    std::vector<std::string> warnings;
    // What a load passes over without a word, as the editor's Open does (macro entries that do
    // not fit); kavlo-cli compile warns about them.
    std::vector<std::string> notes;

    bool Ok() const { return status == kDone; }
};

}  // namespace editor
