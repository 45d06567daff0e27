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

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

int main(int argc, char **argv)
{
    // Tests never need a display; one who wants to watch a window sets QT_QPA_PLATFORM.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    int result;
    {
        TestApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
#ifdef _WIN32
    // Under wine a test process now and then hangs in ExitProcess, while its DLLs detach,
    // after every result is written (one thread left, waiting in the wine server). The wine
    // scripts set this to end the process without that step; a real Windows still takes it.
    if (qEnvironmentVariableIsSet("TAMSEL_TEST_EXIT_WITHOUT_DLL_DETACH")) {
        std::fflush(nullptr);
        TerminateProcess(GetCurrentProcess(), UINT(result));
    }
#endif
    return result;
}
