/*
 * Runs either a plain action or a coroutine behind one entry point, executeAsync, which execute
 * also uses. Only a coroutine run sets the executing flag, since a plain action ends before
 * control returns. Failures of both kinds are logged and emitted as failed.
 */
#include "Command.h"

#include "Log.h"

#include <QPointer>

bool Command::canExecute() const
{
    return !m_executing && (!m_condition || m_condition());
}

void Command::execute(const QVariant &parameter)
{
    // Started and left running: executeAsync catches every failure itself.
    [](Command *self, QVariant parameter) -> QCoro::Task<> {
        // The command and its parameter are passed as arguments because those are copied into the
        // coroutine frame. Captures would vanish with the temporary lambda while the run still
        // waits.
        co_await self->executeAsync(std::move(parameter));
    }(this, parameter);
}

QCoro::Task<> Command::executeAsync(QVariant parameter)
{
    if (!canExecute())
        co_return;
    if (m_action) {
        try {
            m_action(parameter);
        } catch (...) {
            reportFailure(std::current_exception());
        }
        co_return;
    }
    // The owner (a page) may be destroyed, and this command with it, while the run waits.
    QPointer<Command> self(this);
    setExecuting(true);
    try {
        co_await m_asyncAction(parameter);
    } catch (...) {
        if (!self)
            Log::error("Command failed", std::current_exception());
        else
            reportFailure(std::current_exception());
    }
    // Reached after success and failure alike, so a failed run does not leave the command
    // disabled.
    if (self)
        setExecuting(false);
}

void Command::raiseCanExecuteChanged()
{
    Q_EMIT canExecuteChanged();
}

void Command::setExecuting(bool executing)
{
    if (m_executing == executing)
        return;
    m_executing = executing;
    Q_EMIT isExecutingChanged();
    Q_EMIT canExecuteChanged();
}

void Command::reportFailure(std::exception_ptr failure)
{
    Log::error("Command failed", failure);
    Q_EMIT failed(Log::describe(failure));
}
