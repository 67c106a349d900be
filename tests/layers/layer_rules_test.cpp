// SPDX-License-Identifier: GPL-3.0-or-later
// The layers of the tree as the build holds them: which folder may include from which, where
// Qt may be used, and what the programs without a window link.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "include_rules.h"
#include "license_lines.h"
#include "program_links.h"
#include "tests/support/base/temp_folder.h"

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

        // The test support, one piece per layer: the base (temporary folders, child processes,
        // a scoped home, user images), the editor's macro entries, the fakes of the interfaces
        // (common, link and loader command level), the brontel-sim launcher, the window helpers.
        {"tests/support/base",  false, {}},
        {"tests/support/model", false, {"editor/model", "common"}},
        {"tests/support/common_fakes", false, {"common"}},
        {"tests/support/link_fakes", false, {"loader/link", "wire", "common", "tests/support/base"}},
        {"tests/support/app_fakes", false, {"loader/app", "common"}},
        {"tests/support/sim",   false, {"sim", "common", "tests/support/base"}},
        {"tests/support/qt",    true,  {"tests/support/base", "ui_common", "common"}},

        // Tests: their layer and what it may include, the simulated device, the support pieces.
        {"tests/layers",        false, {"tests/support/base"}},
        {"tests/common",        false, {"common", "tests/support/base"}},
        {"tests/wire",          false, {"wire", "editor/files", "editor/model", "loader/files",
                                        "common", "tests/support/base"}},
        {"tests/editor_model",  false, {"editor/model", "common", "tests/support/model",
                                        "tests/support/base"}},
        {"tests/editor_files",  false, {"editor/files", "editor/model", "wire", "common",
                                        "tests/support/model", "tests/support/base"}},
        {"tests/editor_app",    false, {"editor/app", "editor/files", "editor/model", "wire", "common",
                                        "tests/support/base"}},
        {"tests/editor_ui",     true,  {"editor/ui", "editor/app", "editor/files", "editor/model",
                                        "ui_common", "common", "tests/support/common_fakes",
                                        "tests/support/base", "tests/support/qt"}},
        {"tests/loader_files",  false, {"loader/files", "common", "tests/support/common_fakes",
                                        "tests/support/base"}},
        {"tests/loader_link",   false, {"loader/link", "loader/files", "wire", "sim", "common",
                                        "tests/support/link_fakes", "tests/support/common_fakes",
                                        "tests/support/base"}},
        {"tests/loader_app",    false, {"loader/app", "loader/link", "loader/files", "wire", "sim",
                                        "common", "tests/support/app_fakes",
                                        "tests/support/link_fakes", "tests/support/common_fakes",
                                        "tests/support/base"}},
        {"tests/loader_ui",     true,  {"loader/ui", "loader/app", "loader/link", "loader/files",
                                        "wire", "ui_common", "sim", "common",
                                        "tests/support/link_fakes", "tests/support/common_fakes",
                                        "tests/support/base", "tests/support/qt"}},
        {"tests/ui_common",     true,  {"ui_common", "common", "tests/support/base",
                                        "tests/support/qt"}},
        {"tests/cli",           false, {"cli", "editor/app", "editor/files", "editor/model",
                                        "loader/app", "loader/link", "loader/files", "wire", "sim",
                                        "common", "tests/loader_files", "tests/loader_app",
                                        "tests/support/sim", "tests/support/app_fakes",
                                        "tests/support/link_fakes", "tests/support/common_fakes",
                                        "tests/support/base"}},
        {"tests/windows",       false, {"loader/link", "wire", "common", "tests/support/base"}},
        {"tests/sim",           false, {"sim", "loader/link", "loader/files", "wire", "editor/files",
                                        "editor/model", "common", "tests/support/sim",
                                        "tests/support/model", "tests/support/common_fakes",
                                        "tests/support/base"}},
        {"tests/companions_core", false, {"companions/core", "loader/app", "loader/link",
                                        "loader/files", "editor/files", "editor/model", "wire", "sim",
                                        "common", "tests/support/model", "tests/support/base"}},
        {"tests/companions_tester", true, {"companions", "companions/core", "loader/app",
                                        "loader/link", "loader/files", "editor/files",
                                        "editor/model", "wire", "ui_common", "sim", "common",
                                        "tests/support/sim", "tests/support/model",
                                        "tests/support/base", "tests/support/qt"}},
        {"tests/companions_chanfix", true, {"companions", "companions/core", "loader/app",
                                        "loader/link", "loader/files", "wire", "ui_common",
                                        "common", "tests/support/sim", "tests/support/link_fakes",
                                        "tests/support/base", "tests/support/qt"}},
        {"tests/e2e",           true,  {"editor/ui", "editor/app", "editor/files", "editor/model",
                                        "loader/ui", "loader/app", "loader/link", "loader/files",
                                        "wire", "ui_common", "sim", "common", "tests/support/sim",
                                        "tests/support/common_fakes", "tests/support/base",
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

// A test program links only the support pieces and libraries of its layer: the tests of the
// editor's model carry no code of the loader, the simulated device or the brontel-sim
// launcher, and none of them Qt. The loader's command tests show that the check sees it.
TEST(LayerRules, TestProgramsLinkTheirLayerOnly) {
    const std::vector<std::string> commands = DefinedSymbols(LOADER_APP_TESTS);
    ASSERT_FALSE(commands.empty()) << LOADER_APP_TESTS << ": no symbol table";
    for (const char* scope : {"loader", "sim"}) {
        EXPECT_NE(FirstSymbolOf(commands, scope), "") << scope;
    }

    struct Case {
        const char* program;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {EDITOR_MODEL_TESTS, {"loader", "sim", "wire", "testsupport"}},
        {LOADER_FILES_TESTS,
         {"editor", "sim", "testsupport::SimProgram", "testsupport::FakeHidBackend"}},
        {COMMON_TESTS, {"editor", "loader", "sim", "wire", "testsupport::SimProgram"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> symbols = DefinedSymbols(c.program);
        EXPECT_FALSE(symbols.empty()) << c.program << ": no symbol table";
        for (const std::string& scope : c.absent) {
            EXPECT_EQ(FirstSymbolOf(symbols, scope), "") << c.program << " links " << scope;
        }
        for (const std::string& library : NeededLibraries(c.program)) {
            EXPECT_NE(library.rfind("libQt", 0), 0u) << c.program << " links " << library;
        }
    }
}

}  // namespace
}  // namespace layers
