// SPDX-License-Identifier: GPL-3.0-or-later
// The layers of the tree as the build holds them: which folder may include from which, where
// Qt may be used, and what the programs without a window link.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "include_rules.h"
#include "license_lines.h"
#include "tests/support/temp_folder.h"

namespace layers {
namespace {

// Arrows point down only: windows, then commands, then link and files, then common. A
// folder's own files are always allowed; everything else it includes is listed.
const std::vector<FolderRule>& Rules() {
    // clang-format off
    static const std::vector<FolderRule> rules = {
        // folder               Qt     may include
        {"common",              false, {}},
        {"wire",                false, {"common"}},
        {"editor/model",        false, {"common"}},
        {"editor/files",        false, {"editor/model", "wire", "common"}},
        {"editor/app",          false, {"editor/files", "editor/model", "wire", "common"}},
        {"loader/files",        false, {"common"}},
        {"loader/link",         false, {"loader/files", "wire", "common"}},
        {"loader/app",          false, {"loader/link", "loader/files", "wire", "common"}},
        {"sim",                 false, {"wire", "common"}},
        {"cli",                 false, {"editor/app", "editor/files", "editor/model", "loader/app",
                                        "loader/link", "loader/files", "wire", "common"}},
        {"ui_common",           true,  {"common"}},
        {"editor/ui",           true,  {"editor/app", "editor/files", "editor/model", "ui_common",
                                        "common"}},
        {"loader/ui",           true,  {"loader/app", "loader/link", "loader/files", "wire",
                                        "ui_common", "common"}},
        {"companions/core",     false, {"loader/app", "loader/link", "loader/files", "editor/files",
                                        "editor/model", "wire", "common"}},
        {"companions",          true,  {"companions/core", "loader/app", "loader/link",
                                        "loader/files", "editor/files", "editor/model", "wire",
                                        "ui_common", "common"}},
        {"docs",                true,  {"common"}},
        {"fuzz",                false, {"editor/files", "editor/model", "loader/files",
                                        "loader/link", "wire", "sim", "common"}},
        {"bench",               false, {"editor/app", "editor/files", "editor/model", "loader/app",
                                        "loader/link", "loader/files", "wire", "sim", "common"}},
        {"bench/qt_floor",      true,  {}},

        // Tests: their layer and what it may include, the simulated device, the support.
        {"tests/support",       false, {"loader/app", "loader/link", "loader/files", "wire", "sim",
                                        "common"}},
        {"tests/support/qt",    true,  {"tests/support", "ui_common", "common"}},
        {"tests/layers",        false, {"tests/support"}},
        {"tests/common",        false, {"common", "tests/support"}},
        {"tests/wire",          false, {"wire", "common", "tests/support"}},
        {"tests/editor_model",  false, {"editor/model", "common", "tests/support"}},
        {"tests/editor_files",  false, {"editor/files", "editor/model", "wire", "common",
                                        "tests/editor_model", "tests/support"}},
        {"tests/editor_app",    false, {"editor/app", "editor/files", "editor/model", "wire", "common",
                                        "tests/support"}},
        {"tests/editor_ui",     true,  {"editor/ui", "editor/app", "editor/files", "editor/model",
                                        "ui_common", "common", "tests/support", "tests/support/qt"}},
        {"tests/loader_files",  false, {"loader/files", "common", "tests/support"}},
        {"tests/loader_link",   false, {"loader/link", "loader/files", "wire", "sim", "common",
                                        "tests/support"}},
        {"tests/loader_app",    false, {"loader/app", "loader/link", "loader/files", "wire", "sim",
                                        "common", "tests/support"}},
        {"tests/loader_ui",     true,  {"loader/ui", "loader/app", "loader/link", "loader/files",
                                        "wire", "ui_common", "sim", "common", "tests/support",
                                        "tests/support/qt"}},
        {"tests/ui_common",     true,  {"ui_common", "common", "tests/support", "tests/support/qt"}},
        {"tests/cli",           false, {"cli", "editor/app", "editor/files", "editor/model",
                                        "loader/app", "loader/link", "loader/files", "wire",
                                        "common", "tests/loader_files", "tests/support"}},
        {"tests/sim",           false, {"sim", "loader/link", "loader/files", "wire", "editor/files",
                                        "editor/model", "common", "tests/editor_model",
                                        "tests/support"}},
        {"tests/companions_core", false, {"companions/core", "loader/app", "loader/link",
                                        "loader/files", "editor/files", "editor/model", "wire", "sim",
                                        "common", "tests/editor_model", "tests/support"}},
        {"tests/companions_tester", true, {"companions", "companions/core", "loader/app",
                                        "loader/link", "loader/files", "editor/files",
                                        "editor/model", "wire", "ui_common", "sim", "common",
                                        "tests/editor_model", "tests/support", "tests/support/qt"}},
        {"tests/companions_chanfix", true, {"companions", "companions/core", "loader/app",
                                        "loader/link", "loader/files", "wire", "ui_common",
                                        "common", "tests/support", "tests/support/qt"}},
        {"tests/e2e",           true,  {"editor/ui", "editor/app", "editor/files", "editor/model",
                                        "loader/ui", "loader/app", "loader/link", "loader/files",
                                        "wire", "ui_common", "sim", "common", "tests/support",
                                        "tests/support/qt"}},
    };
    // clang-format on
    return rules;
}

TEST(LayerRules, TheTreeKeepsThem) {
    const std::vector<std::string> breaches = CheckIncludes(BRONTEL_SOURCE_DIR, Rules());
    for (const std::string& breach : breaches) {
        ADD_FAILURE() << breach;
    }
}

// Every source file is built: one that no CMakeLists.txt names would be left out unseen (a
// test file left out never runs).
TEST(LayerRules, EverySourceIsInTheBuild) {
    EXPECT_EQ(UnlistedSources(BRONTEL_SOURCE_DIR), std::vector<std::string>{});
}

// Every source, build file and script says under which licence it is given.
TEST(LayerRules, EveryFileNamesItsLicense) {
    EXPECT_EQ(FilesWithoutLicenseLine(BRONTEL_SOURCE_DIR), std::vector<std::string>{});

    testsupport::TempFolder tree;
    tree.Write("common/a.h", "// SPDX-License-Identifier: GPL-3.0-or-later\n#pragma once\n");
    tree.Write("scripts/run", "#!/bin/sh\n# SPDX-License-Identifier: GPL-3.0-or-later\n");
    tree.Write("common/b.cpp", "#include \"a.h\"\n");
    tree.Write("CMakeLists.txt", "project(x)\n");
    tree.Write("fuzz/corpus/ini/seed.h", "junk\n");
    tree.Write("README.md", "text\n");
    EXPECT_EQ(FilesWithoutLicenseLine(tree.Path()),
              (std::vector<std::string>{"CMakeLists.txt", "common/b.cpp"}));
}

// The check itself finds each kind of breach in a small tree, and passes what is allowed.
TEST(LayerRules, FindsEachKindOfBreach) {
    testsupport::TempFolder tree;
    tree.Write("common/text.h", "#include \"editor/ui/window.h\"\n");
    tree.Write("editor/ui/window.h", "#include <QWidget>\n#include \"editor/model/model.h\"\n");
    tree.Write("editor/model/model.h", "#pragma once\n");
    tree.Write("editor/model/model.cpp",
               "#include \"model.h\"\n  #  include <QtCore/QString>\n#include <vector>\n");
    tree.Write("editor/files/file.cpp", "#include \"editor/model/model.h\"\n#include \"gen.h\"\n");
    tree.Write("stray/stray.cpp", "\n");
    tree.Write("editor/model/CMakeLists.txt", "add_library(model STATIC\n  model.cpp\n)\n");
    tree.Write("CMakeLists.txt",
               "add_subdirectory(editor/model)\nadd_executable(x stray/stray.cpp)\n");
    tree.Write("build/CMakeCache.txt", "");
    tree.Write("build/moc/moc_window.cpp", "#include <QObject>\n");
    const std::vector<FolderRule> rules = {
        {"common", false, {}},
        {"editor/model", false, {"common"}},
        {"editor/files", false, {"editor/model", "common"}},
        {"editor/ui", true, {"editor/model", "common"}},
    };

    EXPECT_EQ(CheckIncludes(tree.Path(), rules),
              (std::vector<std::string>{
                  "common/text.h:1: common may not include editor/ui/window.h",
                  "editor/model/model.cpp:2: Qt header <QtCore/QString> in editor/model",
                  "stray: a folder with sources but no rule",
              }));
    // file.cpp is named nowhere; model.cpp by its folder, stray.cpp from above.
    EXPECT_EQ(UnlistedSources(tree.Path()), std::vector<std::string>{"editor/files/file.cpp"});
}

// Programs without a window link no Qt at all; the window programs show that the check sees it.
TEST(LayerRules, TerminalProgramsLinkNoQt) {
#ifdef KAVLO
    const std::vector<std::string> window = NeededLibraries(KAVLO);
    EXPECT_NE(std::find(window.begin(), window.end(), "libQt6Widgets.so.6"), window.end());
#endif
    for (const char* program : {KAVLO_CLI, BRONTEL_SIM}) {
        const std::vector<std::string> needed = NeededLibraries(program);
        EXPECT_FALSE(needed.empty()) << program << ": no shared libraries found";
        for (const std::string& library : needed) {
            EXPECT_NE(library.rfind("libQt", 0), 0u) << program << " links " << library;
        }
    }
}

}  // namespace
}  // namespace layers
