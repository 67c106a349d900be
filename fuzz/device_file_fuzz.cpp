// SPDX-License-Identifier: GPL-3.0-or-later
// One of the loader's five device-file readers, chosen at build time by the file extension
// BRONTEL_FUZZ_KIND, opened as the loader's Open File does: any file reads or fails with its
// result and log lines, and no reader writes outside its image.
#include "common/progress_log.h"
#include "fuzz/fuzz_file.h"
#include "loader/files/device_file_reader.h"

#define BRONTEL_STR2(x) #x
#define BRONTEL_STR(x) BRONTEL_STR2(x)

namespace {

// Keeps the log lines, so the readers' text building runs as in the programs.
class TextLog : public common::ProgressLog {
public:
    void LogProgress(const std::string& text) override { text_ += text; }

private:
    std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzFile input("." BRONTEL_STR(BRONTEL_FUZZ_KIND));
    static auto files = new loader::DeviceFiles;  // large images: not on the stack
    const std::string& path = input.Write(data, size);
    TextLog log;
    loader::OpenDeviceFile(path, loader::OpenOrigin::kOpenCommand, *files, log);
    return 0;
}
