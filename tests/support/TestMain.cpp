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
    // Under wine a test process now and then hangs in ExitProcess after every result is
    // written. By then every other thread has ended, each through its whole thread detach, so
    // no thread of ours is left to be killed. The main thread, alone, waits for ever in
    // libstdc++'s process detach: pthread_key_delete takes winpthread's lock on its table of
    // thread keys for writing, and that lock still counts one or two readers that never
    // released it (winpthread reads the table while it runs a leaving thread's key
    // destructors). Seen only in processes whose threads used sockets before they ended.
    // The wine scripts set this to end the process without the DLL detach; a real Windows
    // still takes it.
    if (qEnvironmentVariableIsSet("TAMSEL_TEST_EXIT_WITHOUT_DLL_DETACH")) {
        std::fflush(nullptr);
        TerminateProcess(GetCurrentProcess(), UINT(result));
    }
#endif
    return result;
}
