/*
 * A single test program that runs one registered Qt Test class. Each test file's registration
 * macro adds its class to a name-ordered map while the program starts. main picks the class named
 * in the first argument, builds the application that class asks for, and runs it on the remaining
 * arguments.
 */
#include "support/testmain.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lanqi::test {

namespace {

struct Entry {
    TestApp app;
    TestClassRun run;
};

// Filled by static initialisers, so it must exist before the first of them.
std::map<std::string, Entry> &classes()
{
    // A function-local static is built on first call, which can come from another file's static
    // initialiser.
    static std::map<std::string, Entry> all;
    return all;
}

void listClasses(FILE *to)
{
    for (const auto &[name, entry] : classes())
        std::fprintf(to, "%s\n", name.c_str());
}

} // namespace

int registerTestClass(const char *sourceFile, TestApp app, TestClassRun run)
{
    // "tests/modules/switch3_test.cpp" registers as "switch3_test"; two files with the same base
    // name abort at startup.
    const std::string name = QFileInfo(QString::fromUtf8(sourceFile)).completeBaseName().toStdString();
    if (!classes().emplace(name, Entry{app, run}).second) {
        std::fprintf(stderr, "two test files are named %s\n", name.c_str());
        std::abort();
    }
    return 0;
}

} // namespace lanqi::test

using namespace lanqi::test;

int main(int argc, char **argv)
{
    // With no argument the name is "", which matches no class and prints usage with exit code 2.
    // "--list" is checked only when no class has that name.
    const std::string name = argc > 1 ? argv[1] : "";
    const auto found = classes().find(name);
    if (found == classes().end()) {
        if (name == "--list") {
            listClasses(stdout);
            return 0;
        }
        std::fprintf(stderr, "usage: %s TEST [Qt Test options] (or --list)\nwhere TEST is one of\n", argv[0]);
        listClasses(stderr);
        return 2;
    }

    // The class sees the command line without its own name, as if it had a
    // program of its own.
    std::vector<char *> args{argv[0]};
    // "modules_tests switch3_test -v2" becomes {argv[0], "-v2", nullptr} with count 2.
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    int count = argc - 1;

    // The application exists before run builds the test class and lives until run returns.
    std::unique_ptr<QCoreApplication> app;
    if (found->second.app == TestApp::Core) {
        app = std::make_unique<QCoreApplication>(count, args.data());
    } else {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        auto widgets = std::make_unique<QApplication>(count, args.data());
        if (found->second.app == TestApp::WidgetsKeptOpen)
            widgets->setQuitOnLastWindowClosed(false);
        app = std::move(widgets);
    }
    return found->second.run(count, args.data());
}
