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
    // When a thread that ran a QRegularExpression match ends, in this mingw build, Qt's
    // thread-local JIT-stack holder is destroyed by libstdc++'s thread-exit key destructor after
    // libgcc's emulated-TLS destructor has already freed its storage, so it reads freed memory
    // and now and then faults there. Wine's loader swallows a fault in a thread-detach callback,
    // which leaves winpthread's lock on its thread-key table counted as read-held; at
    // ExitProcess libstdc++'s detach (pthread_key_delete) then waits for that lock for ever,
    // with no other thread left. The DMTP I/O thread matches no pattern any more, but a test's
    // own threads may; the wine scripts set this to end a test process without the DLL detach.
    // A real Windows still takes it.
    if (qEnvironmentVariableIsSet("TAMSEL_TEST_EXIT_WITHOUT_DLL_DETACH")) {
        std::fflush(nullptr);
        TerminateProcess(GetCurrentProcess(), UINT(result));
    }
#endif
    return result;
}
