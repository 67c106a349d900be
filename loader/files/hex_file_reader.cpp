#include "loader/files/hex_file_reader.h"

#include <string_view>

#include "loader/files/file_bytes.h"
#include "loader/files/hex_scan.h"

namespace loader {

namespace {
constexpr size_t kLineSize = 6;
}

int ReadHexFile(const std::string& path, UserImage& hexImage) {
    std::string bytes;
    switch (ReadFileBytes(path, bytes)) {
        case FileBytesStatus::kOk:
            break;
        case FileBytesStatus::kMissing:
        case FileBytesStatus::kCannotOpen:
            return kHexReadCannotOpen;
        case FileBytesStatus::kReadError:
            return kHexReadError;
    }
    UserImage image = hexImage;
    int count = 0;
    // Whole six-byte chunks only: a shorter last piece is skipped.
    for (size_t pos = 0; pos + kLineSize <= bytes.size(); pos += kLineSize) {
        std::string_view chunk(bytes.data() + pos, kLineSize);
        if (chunk[0] != '"') {
            continue;
        }
        HexScan scan = ScanHex(chunk.substr(1));
        if (!scan.ok) {
            continue;
        }
        image.data[count] = static_cast<uint8_t>(scan.value);
        if (++count == kUserImageCapacity) {
            return kHexReadTooLong;
        }
    }
    if (count == 0) {
        return kHexReadNoData;
    }
    image.length = count;
    hexImage = image;
    return kHexReadOk;
}

}  // namespace loader
