#pragma once

#include <QByteArray>
#include <QtGlobal>

// Test discovery runs a test binary at build time, outside ctest's environment: without a
// display it must still get a platform, before the test entry makes the application object.
inline const bool offscreenByDefault = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();
