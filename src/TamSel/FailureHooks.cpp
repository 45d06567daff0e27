/*
 * Puts two process-wide handlers, one for std::terminate and one for Qt messages, in front of
 * those installed before, so a fatal failure is logged and flushed first and the earlier handler
 * still runs.
 */
#include "FailureHooks.h"

#include "Log.h"

#include <QtGlobal>

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <exception>

namespace FailureHooks {
namespace {

std::terminate_handler previousTerminate = nullptr;
QtMessageHandler previousMessageHandler = nullptr;

void onTerminate()
{
    Log::error("Unhandled exception", std::current_exception());
    spdlog::default_logger()->flush();
    if (previousTerminate)
        previousTerminate();
    // Reached when there was no earlier handler or it returned; a terminate handler must not
    // return.
    std::abort();
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        Log::error(QStringLiteral("Unhandled exception\r\n%1").arg(message));
        spdlog::default_logger()->flush();
    }
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}

} // namespace

void install()
{
    // Without this guard a second call would store onTerminate and onMessage as their own
    // predecessors, and they would call themselves without end.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousTerminate = std::set_terminate(onTerminate);
    previousMessageHandler = qInstallMessageHandler(onMessage);
}

} // namespace FailureHooks
