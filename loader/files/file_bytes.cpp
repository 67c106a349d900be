#include "loader/files/file_bytes.h"

#include "common/file_read.h"

namespace loader {

FileBytesStatus ReadFileBytes(const std::string& path, std::string& bytes) {
    switch (common::ReadFileInto(path, bytes)) {
        case common::FileReadStatus::kOk:
            return FileBytesStatus::kOk;
        case common::FileReadStatus::kMissing:
            return FileBytesStatus::kMissing;
        case common::FileReadStatus::kCannotOpen:
            return FileBytesStatus::kCannotOpen;
        case common::FileReadStatus::kFolder:
        case common::FileReadStatus::kReadError:
            break;
    }
    return FileBytesStatus::kReadError;
}

}  // namespace loader
