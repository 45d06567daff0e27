// Test entry: one Qt application object for the whole test binary, so tests can run event
// loops and coroutines. UI test binaries are built with TAMSEL_TEST_GUI and get a
// QApplication (offscreen under ctest).
#include <gtest/gtest.h>

#ifdef TAMSEL_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    // Tests never need a display; one who wants to watch a window sets QT_QPA_PLATFORM.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
