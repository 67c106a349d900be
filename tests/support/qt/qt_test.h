// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Registers the Qt Test class of a *_test.cpp source with the test main of the folder's test
// program, which runs it as "program <source name>" (one ctest entry per class).

#include <QObject>
#include <functional>
#include <memory>

namespace testsupport {

void RegisterQtTest(const char* sourceFile, std::function<std::unique_ptr<QObject>()> make);

template <class T>
struct QtTestRegistration {
    explicit QtTestRegistration(const char* sourceFile) {
        RegisterQtTest(sourceFile, [] { return std::make_unique<T>(); });
    }
};

}  // namespace testsupport

// Numbered: several test sources may be compiled as one (unity builds). __FILE__ stays the
// source's own name there.
#define BRONTEL_QT_TEST_NAME_(a, b) a##b
#define BRONTEL_QT_TEST_NAME(a, b) BRONTEL_QT_TEST_NAME_(a, b)
#define BRONTEL_QT_TEST(Class)                                                  \
    static const ::testsupport::QtTestRegistration<Class> BRONTEL_QT_TEST_NAME( \
        brontelQtTestRegistration, __COUNTER__)(__FILE__)
