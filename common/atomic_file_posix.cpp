// SPDX-License-Identifier: GPL-3.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

#include "common/atomic_commit.h"
#include "common/atomic_file.h"

namespace common {

namespace {

constexpr const char* kTempTag = ".saving-";

class ScopedFd {
public:
    explicit ScopedFd(int fd) : fd_(fd) {}
    ~ScopedFd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ScopedFd(const ScopedFd&) = delete;
    ScopedFd& operator=(const ScopedFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};
constexpr int kMaxLinkHops = 40;

struct Target {
    std::string path;    // the file that is replaced: the end of any chain of links
    std::string folder;  // where it lies: the temporary file goes there
    std::string name;
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links to the file they name, so that a save through a link replaces what
// the link points to and the link stays. Returns an errno value, 0 on success.
int ResolveTarget(const std::string& path, Target& target) {
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            break;
        }
        if (hop == kMaxLinkHops) {
            return ELOOP;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t n = readlink(current.c_str(), link.data(), link.size());
        if (n < 0) {
            return errno;
        }
        link.resize(static_cast<size_t>(n));
        current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
    }
    target.path = current;
    target.folder = FolderOf(current);
    const size_t slash = current.rfind('/');
    target.name = slash == std::string::npos ? current : current.substr(slash + 1);
    return 0;
}

// The start of every temporary name for a file: "." + the file name (cut so that the whole
// temporary name stays within the folder's name limit) + ".saving-". A process id and six
// random characters follow: ".defs.ckd.saving-4711-a8Kx2Q".
std::string TempPrefix(const Target& target) {
    long nameMax = pathconf(target.folder.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) {
        nameMax = NAME_MAX;
    }
    constexpr size_t kPidAndRandom = 10 + 1 + 6;  // an int in decimal, '-', XXXXXX
    const size_t fixed = 1 + std::strlen(kTempTag) + kPidAndRandom;
    size_t keep = static_cast<size_t>(nameMax) > fixed ? static_cast<size_t>(nameMax) - fixed : 0;
    keep = std::min(keep, target.name.size());
    // Never cut a UTF-8 character in two.
    while (keep > 0 && keep < target.name.size() &&
           (static_cast<unsigned char>(target.name[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return "." + target.name.substr(0, keep) + kTempTag;
}

bool ProcessAlive(pid_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// Removes temporary files of this file left by a save that was killed: those whose writer
// process is gone. A save running in another process keeps its own.
void RemoveStaleTemporaries(const Target& target, const std::string& prefix) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(target.folder.c_str()), &closedir);
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::string rest = name.substr(prefix.size());  // "4711-a8Kx2Q"
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.size() != dash + 7 ||
            rest.find_first_not_of("0123456789") != dash) {
            continue;
        }
        errno = 0;
        const long pid = std::strtol(rest.c_str(), nullptr, 10);
        if (errno == 0 && pid <= INT_MAX && !ProcessAlive(static_cast<pid_t>(pid))) {
            unlink((target.folder + "/" + name).c_str());
        }
    }
}

// A file is read-only when its permissions give no write access: for root, which may write
// anyway, when no one may write it. The replace would otherwise go through regardless.
bool IsReadOnly(const std::string& path, const struct stat& st) {
    if (geteuid() == 0) {
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    }
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// Holds off Ctrl+C and termination while a temporary file exists, so that it is removed
// before the signal takes effect.
class SignalHold {
public:
    SignalHold() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            sigaddset(&set, s);
        }
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalHold() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;

private:
    sigset_t previous_;
};

// A temporary file that is removed unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(std::string pattern) : path_(std::move(pattern)) {
        fd_ = mkstemp(path_.data());
        if (fd_ < 0) {
            path_.clear();
        }
    }
    ~TempFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    int Close() {
        const int rc = close(fd_);
        fd_ = -1;
        return rc;
    }
    void Release() { path_.clear(); }

private:
    std::string path_;
    int fd_ = -1;
};

int WriteAll(int fd, const std::string& contents) {
    const char* p = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

}  // namespace

namespace {

// One file's replacement: its contents written in full to a temporary file beside it, which
// Commit renames over the file. Removed again when not committed.
class Replacement {
public:
    Replacement(const std::string& path, const std::string& contents) : path_(path) {
        Target target;
        if (const int err = ResolveTarget(path, target); err != 0) {
            throw FileError(err, FileErrorMessage("Cannot write", path, err));
        }
        target_ = target.path;
        struct stat st {};
        const bool exists = stat(target.path.c_str(), &st) == 0;
        if (exists && IsReadOnly(target.path, st)) {
            throw FileError(EACCES, "Cannot write \"" + path + "\": the file is read-only");
        }
        const std::string prefix = TempPrefix(target);
        RemoveStaleTemporaries(target, prefix);
        temp_ = std::make_unique<TempFile>(target.folder + "/" + prefix + std::to_string(getpid()) +
                                           "-XXXXXX");
        if (temp_->Fd() < 0) {
            Fail(errno);
        }
        // Keep the permissions and, where allowed, the owner of the file being replaced; a
        // new file gets the usual 0666 & ~umask.
        if (exists) {
            fchmod(temp_->Fd(), st.st_mode & 07777);
            if (fchown(temp_->Fd(), st.st_uid, st.st_gid) != 0) {
                // Only root may give a file away; the replacement is then the writer's own.
            }
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            fchmod(temp_->Fd(), 0666 & ~mask);
        }
        if (const int err = WriteAll(temp_->Fd(), contents); err != 0) {
            Fail(err);
        }
        if (fsync(temp_->Fd()) != 0 || temp_->Close() != 0) {
            Fail(errno);
        }
    }

    const std::string& Path() const { return path_; }

    void Commit() {
        if (rename(temp_->Path().c_str(), target_.c_str()) != 0) {
            Fail(errno);
        }
        temp_->Release();
    }

private:
    [[noreturn]] void Fail(int err) const {
        throw FileError(err, FileErrorMessage("Cannot write", path_, err));
    }

    std::string path_;
    std::string target_;
    std::unique_ptr<TempFile> temp_;
};

}  // namespace

void WriteFilesAtomically(const std::vector<FileContents>& files) {
    const SignalHold hold;
    CommitTogether<Replacement>(files);
}

}  // namespace common
