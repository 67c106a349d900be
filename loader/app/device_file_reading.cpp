/*
 * Reads a hex or ckd device file into that kind's image in the shared state and records, per kind,
 * whether the read succeeded.
 */
#include "loader/app/loader_commands.h"
#include "loader/files/ckd_file_converter.h"
#include "loader/files/hex_file_reader.h"

namespace loader {

int LoaderCommands::ReadDeviceFile(const FileKind& kind, const std::string& path) {
    int result = -1;
    switch (kind.type) {
        case kFileHex:
            result = ReadHexFile(path, state_.HexImage);
            break;
        case kFileCkd:
            result = ConvertCkdFile(path, state_.CkdImage, view_);
            break;
        // Any other kind returns -1 and is marked unread.
        default:
            break;
    }
    state_.ReadOk[kind.type] = result == 0;
    return result;
}

}  // namespace loader
