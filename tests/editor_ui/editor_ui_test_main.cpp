/*
 * Runs each test object registered in TestRegistry under one QApplication, passing every suite the
 * same command-line arguments, and exits with the number of suites that had any failure.
 */
#include <QApplication>
#include <QTest>
#include <memory>

#include "editor_ui_fixture.h"

namespace editor::test {

std::vector<std::function<QObject*()>>& TestRegistry() {
    static std::vector<std::function<QObject*()>> registry;
    return registry;
}

}  // namespace editor::test

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failed = 0;
    for (const auto& make : editor::test::TestRegistry()) {
        std::unique_ptr<QObject> test(make());
        failed += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
    }
    return failed;
}
