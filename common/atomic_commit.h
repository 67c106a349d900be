// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/atomic_file.h"

namespace common {

// The order of WriteFilesAtomically, whatever the platform's Replacement (built from a path
// and contents, writing its temporary file at once; Commit() puts it in place; Path()): every
// file written in full first, then put in place in the order given; a failed commit names the
// files already replaced.
template <class Replacement>
void CommitTogether(const std::vector<FileContents>& files) {
    std::vector<std::unique_ptr<Replacement>> replacements;
    replacements.reserve(files.size());
    for (const FileContents& file : files) {
        replacements.push_back(std::make_unique<Replacement>(file.path, file.contents));
    }
    std::vector<std::string> replaced;
    for (const auto& replacement : replacements) {
        try {
            replacement->Commit();
        } catch (FileError& e) {
            e.SetReplacedBefore(replaced);
            throw;
        }
        replaced.push_back(replacement->Path());
    }
}

}  // namespace common
