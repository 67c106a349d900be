// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace editor {

// The editor's Save without the window: load a definition as Open does, optionally write it
// back as Save writes it, compute the level-switch key slots and export the download file.
// Kavlo.ini is not touched.
struct CompileRequest {
    std::string input;    // the .ckd file
    std::string output;   // the .hex file; empty: the input path with "hex" for its last 3 chars
    std::string saveCkd;  // where to write the definition back; empty: not written
};

struct CompileOutcome {
    enum Status { kOk, kFailed, kBadArguments };
    Status status = kOk;
    std::string message;  // one line naming the file, when not Ok
    std::string hexPath;
    size_t length = 0;  // bytes of the user definition image
    std::vector<std::string> warnings;
};

CompileOutcome CompileDefinition(const CompileRequest& request);

}  // namespace editor
