// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/system_setup_probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "loader/link/serial_port_posix.h"

namespace loader {

namespace {

std::string GroupName(gid_t gid) {
    const group* g = getgrgid(gid);
    return g != nullptr ? g->gr_name : std::string();
}

}  // namespace

bool SystemSetupProbe::IsRoot() {
    return geteuid() == 0;
}

std::string SystemSetupProbe::UserName() {
    const passwd* pw = getpwuid(geteuid());
    return pw != nullptr ? pw->pw_name : std::string();
}

std::vector<std::string> SystemSetupProbe::ProcessGroups() {
    // getgroups(0, nullptr) returns the count. The spare slot covers a list that grows between the
    // two calls, and a failing call (-1) counts as 0.
    std::vector<gid_t> gids(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)) + 1);
    int count = getgroups(static_cast<int>(gids.size()), gids.data());
    // Trims to the entries actually filled; a failing call leaves the list empty.
    gids.resize(static_cast<size_t>(std::max(count, 0)));
    // The effective group is appended because getgroups may leave it out. A duplicate does no harm
    // to the Contains test.
    gids.push_back(getegid());
    std::vector<std::string> names;
    for (gid_t gid : gids) {
        // A gid with no database entry gives an empty name, which matches no group.
        names.push_back(GroupName(gid));
    }
    return names;
}

std::vector<std::string> SystemSetupProbe::GroupMembers(const std::string& name) {
    std::vector<std::string> members;
    const group* g = getgrnam(name.c_str());
    if (g == nullptr) {
        return members;
    }
    // gr_mem holds only the users listed as members; primary-group users are added below.
    for (char** member = g->gr_mem; member != nullptr && *member != nullptr; ++member) {
        members.emplace_back(*member);
    }
    // A user whose primary group it is belongs too.
    const passwd* pw = getpwuid(geteuid());
    if (pw != nullptr && pw->pw_gid == g->gr_gid) {
        members.emplace_back(pw->pw_name);
    }
    return members;
}

std::string SystemSetupProbe::OwnerGroup(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? GroupName(st.st_gid) : std::string();
}

int SystemSetupProbe::OpenError(const std::string& path, bool serial) {
    if (serial) {
        PosixSerialPort port;
        // The serial case goes through PosixSerialPort::Probe, so the check opens the port the way
        // a download does.
        return port.Probe(path) ? 0 : port.LastOpenError();
    }
    // O_NONBLOCK keeps the open from waiting, and O_NOCTTY keeps the node from becoming the
    // controlling terminal.
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return errno;
    }
    close(fd);
    return 0;
}

int SystemSetupProbe::AccessError(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return errno;
    }
    // A folder also needs X_OK to be entered. access() tests with the real user and group IDs, not
    // the effective ones.
    const int mode = R_OK | W_OK | (S_ISDIR(st.st_mode) ? X_OK : 0);
    return access(path.c_str(), mode) == 0 ? 0 : errno;
}

bool SystemSetupProbe::Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool SystemSetupProbe::ProcessRunning(const std::string& name) {
    std::error_code ec;
    // The error_code form does not throw: an unreadable /proc ends the loop, and the result is
    // false.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        // Only all-digit entries of /proc are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        // comm holds the command name, cut by the kernel to 15 characters, so a longer name never
        // matches.
        if (std::getline(comm, command) && command == name) {
            return true;
        }
    }
    return false;
}

bool SystemSetupProbe::LibraryLoads(const std::string& name) {
    // RTLD_LOCAL keeps the library's symbols out of the global namespace. The handle is closed at
    // once; only the load is tested.
    void* library = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    dlclose(library);
    return true;
}

}  // namespace loader
