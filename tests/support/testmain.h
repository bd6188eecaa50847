#pragma once
// The Qt Test classes of one area (gui, modules, cli, net, render) share one
// program, so the suite links a handful of programs instead of one for every
// file. Each test file registers its class under the file's own name;
// `modules_tests switch3_test [Qt Test options]` runs that one class, and
// ctest starts one process per class, as before.
#include <QTest>

namespace lanqi::test {

// The application a class runs under, made before the class is constructed.
enum class TestApp {
    Core,    // QCoreApplication: no window
    Widgets, // QApplication, with the GL contexts the browser engine wants shared
    // The same, but closing the last window does not quit: a class whose
    // windows come and go while an event loop waits for them.
    WidgetsKeptOpen,
};

using TestClassRun = int (*)(int argc, char **argv);

// Called from the macros below while the program starts; returns a dummy.
int registerTestClass(const char *sourceFile, TestApp app, TestClassRun run);

template <class TestClass> int runTestClass(int argc, char **argv)
{
    TestClass test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace lanqi::test

#define LANQI_TEST_CLASS(TestClass, App)                                                                               \
    [[maybe_unused]] static const int lanqiTestClassRegistered                                                         \
        = ::lanqi::test::registerTestClass(__FILE__, App, &::lanqi::test::runTestClass<TestClass>);

// A class that needs no window system.
#define LANQI_CORE_TEST_MAIN(TestClass) LANQI_TEST_CLASS(TestClass, ::lanqi::test::TestApp::Core)
// A class that shows widgets or browsers.
#define LANQI_WIDGET_TEST_MAIN(TestClass) LANQI_TEST_CLASS(TestClass, ::lanqi::test::TestApp::Widgets)
