// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "tests/support/base/temp_folder.h"

namespace common {
namespace {

namespace fs = std::filesystem;

// Restores or unsets one environment variable at scope end, so a test's setenv does not leak into
// later tests; name_ keeps the caller's pointer, so the string must outlive the guard.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) {
            old_ = v;
            had_ = true;
        }
    }
    ~EnvGuard() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(DataFolderTest, UsesXdgDocumentsOrHomeDocuments) {
    EnvGuard home("HOME");
    EnvGuard config("XDG_CONFIG_HOME");
    testsupport::TempFolder temp;
    const fs::path dir = temp.Path();
    fs::create_directories(dir / "cfg");
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "cfg").c_str(), 1);

    // With no user-dirs.dirs in the config folder, the documents folder is HOME/Documents.
    EXPECT_EQ(DataFolder(), dir.string() + "/Documents/Quorvel/Padwright317/");

    std::ofstream(dir / "cfg" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    // $HOME in the setting is expanded from the HOME variable set above.
    EXPECT_EQ(DocumentsFolder(), dir.string() + "/Dokumente");
}

}  // namespace
}  // namespace common
