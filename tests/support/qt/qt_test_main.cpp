// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every Qt Test program: "program NAME [Qt Test options]" runs the class
// registered from NAME.cpp; without a name, all classes run.
#include <QApplication>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/qt/qt_test.h"

namespace testsupport {

namespace {

struct Registered {
    std::function<std::unique_ptr<QObject>()> make;
    int count = 0;
};

std::map<std::string, Registered>& Registry() {
    static std::map<std::string, Registered> registry;
    return registry;
}

}  // namespace

void RegisterQtTest(const char* sourceFile, std::function<std::unique_ptr<QObject>()> make) {
    Registered& r = Registry()[std::filesystem::path(sourceFile).stem().string()];
    r.make = std::move(make);
    ++r.count;
}

}  // namespace testsupport

int main(int argc, char** argv) {
    auto& registry = testsupport::Registry();
    // Each class is its own ctest entry, named after its source: a class elsewhere or a second
    // one in a source would never run on its own.
    for (const auto& [name, registered] : registry) {
        if (name.size() < 5 || name.compare(name.size() - 5, 5, "_test") != 0 ||
            registered.count != 1) {
            std::fprintf(stderr, "%s: one test class per *_test.cpp source\n", name.c_str());
            return 2;
        }
    }
    std::string only;
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        if (registry.count(only) == 0) {
            std::fprintf(stderr, "no test class registered from %s.cpp\n", only.c_str());
            return 2;
        }
        for (int i = 1; i < argc; ++i) {
            argv[i] = argv[i + 1];
        }
        --argc;
    }
    QApplication app(argc, argv);
    int failed = 0;
    for (const auto& [name, registered] : registry) {
        if (only.empty() || name == only) {
            std::unique_ptr<QObject> test = registered.make();
            failed += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
        }
    }
    return failed;
}
