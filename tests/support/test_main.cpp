// Test main: private data sources and settings first, then a Qt application for the windows.
#include <QApplication>
#include <gtest/gtest.h>

#include "runtime/script/window.h"
#include "testdb.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0) listing = true;
    if (listing) return RUN_ALL_TESTS();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    testdb::setUp();
    int rc;
    {
        QApplication app(argc, argv);
        rt::keepKeyboardFocus(); // as the program does
        rc = RUN_ALL_TESTS();
    }
    testdb::tearDown();
    return rc;
}
