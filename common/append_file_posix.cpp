// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>

#include "common/append_file.h"

namespace common {

int OpenForAppending(const std::string& path) {
    // O_CLOEXEC keeps it from child programs; a new file gets 0644 less the umask.
    return ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

}  // namespace common
