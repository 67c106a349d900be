// One of the loader's five device-file readers, chosen at build time by the file extension
// BRONTEL_FUZZ_KIND, opened as the loader's Open File does: any file reads or fails with its
// result and log lines, and no reader writes outside its image.
#include "common/progress_log.h"
#include "fuzz/fuzz_file.h"
#include "loader/files/device_file_reader.h"

#define BRONTEL_STR2(x) #x
#define BRONTEL_STR(x) BRONTEL_STR2(x)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzFile input("." BRONTEL_STR(BRONTEL_FUZZ_KIND));
    static auto files = new loader::DeviceFiles;  // large images: not on the stack
    const std::string& path = input.Write(data, size);
    common::StringProgressLog log;
    loader::OpenDeviceFile(path, loader::OpenOrigin::kOpenCommand, *files, log);
    return 0;
}
