// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace common {

// A file operation the platform refused; what() is the whole message for the user, naming
// the file and the reason.
class FileError : public std::system_error {
public:
    FileError(int err, std::string message);
    const char* what() const noexcept override { return message_.c_str(); }

    // WriteFilesAtomically: the files already renamed into place when a later one failed
    // (empty when none was changed).
    const std::vector<std::string>& ReplacedBefore() const { return replacedBefore_; }
    void SetReplacedBefore(std::vector<std::string> paths) { replacedBefore_ = std::move(paths); }

private:
    std::string message_;
    std::vector<std::string> replacedBefore_;
};

// "<action> \"<path>\": <the system's text for err>", e.g. Cannot write "a.ckd": No space
// left on device
std::string FileErrorMessage(const std::string& action, const std::string& path, int err);

// Reads a whole file as bytes. Returns false when it cannot be opened or read, or is a folder;
// error (when given) then tells why, as an errno value (EISDIR for a folder).
bool ReadWholeFile(const std::string& path, std::string& contents, int* error = nullptr);

// Replaces a file with new contents: writes a temporary file beside it, flushes it to disk
// and renames it over the old one, so a failure never leaves a half-written file behind.
// A symbolic link is written through: the file it names is replaced, in that file's folder.
// A read-only file is refused and left as it is. The temporary file (".NAME.saving-PID-XXXXXX")
// is removed on every way out, Ctrl+C and termination are held off while it exists, and
// temporary files of NAME whose writer is gone are removed first. Throws FileError naming the
// file when the platform refuses.
void WriteFileAtomically(const std::string& path, const std::string& contents);

struct FileContents {
    std::string path;
    std::string contents;
};

// Replaces files that belong together (a definition and its download file): each is written
// in full to its own temporary file as WriteFileAtomically does, and only when all of them are
// complete are they renamed into place, in the order given. A failure up to then (a full
// disk, a read-only file) leaves every file as it was and throws FileError naming the file
// that could not be written. A rename that fails after others succeeded (which a full disk
// cannot cause) throws with ReplacedBefore() naming the files already replaced.
void WriteFilesAtomically(const std::vector<FileContents>& files);

}  // namespace common
