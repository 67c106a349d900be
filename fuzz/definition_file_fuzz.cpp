// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's definition reader: any file loads or fails cleanly, and a loaded definition
// saved and loaded again gives the same download image.
#include <unistd.h>

#include <cstdlib>

#include "editor/files/definition_file.h"
#include "editor/files/download_file.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzFile input(".ckd");
    static fuzz::FuzzFile saved(".ckd");
    editor::TKeypadClass model;
    if (!editor::LoadDefinitionFile(model, input.Write(data, size)).Ok()) {
        return 0;
    }
    unlink(saved.Path().c_str());  // a fresh file: a save keeps what an old one holds
    if (!editor::SaveDefinitionFile(model, saved.Path()).Ok()) {
        std::abort();
    }
    const auto image = editor::BuildUserImage(model);
    editor::TKeypadClass reloaded;
    if (!editor::LoadDefinitionFile(reloaded, saved.Path()).Ok()) {
        std::abort();
    }
    reloaded.ComputeLevelSwitchSlots();
    if (editor::BuildUserImage(reloaded) != image) {
        std::abort();
    }
    return 0;
}
