// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

// Points HOME and XDG_CONFIG_HOME at a folder while it lives, so the programs a test starts
// keep their data folder (and what they write there, as the download history) in it, and not
// in the home of whoever runs the tests.
class ScopedHome {
public:
    explicit ScopedHome(const std::filesystem::path& home) {
        Set("HOME", home.string(), home_);
        Set("XDG_CONFIG_HOME", (home / ".config").string(), config_);
    }
    ~ScopedHome() {
        Restore("HOME", home_);
        Restore("XDG_CONFIG_HOME", config_);
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

private:
    static void Set(const char* name, const std::string& value, std::optional<std::string>& old) {
        if (const char* before = getenv(name)) {
            old = before;
        }
        setenv(name, value.c_str(), 1);
    }
    static void Restore(const char* name, const std::optional<std::string>& old) {
        if (old) {
            setenv(name, old->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    std::optional<std::string> home_;
    std::optional<std::string> config_;
};

}  // namespace testsupport
