#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>

#include <concepts>
#include <functional>
#include <type_traits>

// A command that a view binds a control to. Made from an action or from a coroutine, with an
// optional enabling condition. While a run is under way the command cannot start again and
// `canExecute` is false, so every control bound to it is disabled. A run that fails emits
// `failed` with the failure's message (and is written to the log) instead of escaping.
class Command : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canExecute READ canExecute NOTIFY canExecuteChanged)
    Q_PROPERTY(bool isExecuting READ isExecuting NOTIFY isExecutingChanged)

public:
    using Action = std::function<void(const QVariant &parameter)>;
    using AsyncAction = std::function<QCoro::Task<>(const QVariant &parameter)>;
    using Condition = std::function<bool()>;

    // `action` takes the command parameter; when it returns a QCoro::Task<> the command is
    // asynchronous.
    template<typename F>
        requires std::invocable<F, const QVariant &>
    explicit Command(F action, Condition condition = {}, QObject *parent = nullptr)
        : QObject(parent), m_condition(std::move(condition))
    {
        if constexpr (std::is_same_v<std::invoke_result_t<F, const QVariant &>, QCoro::Task<>>)
            m_asyncAction = std::move(action);
        else
            m_action = std::move(action);
    }

    bool canExecute() const;
    bool isExecuting() const { return m_executing; }

    // Runs the command when it can execute; otherwise does nothing.
    Q_INVOKABLE void execute(const QVariant &parameter = {});
    // Runs the command and completes when the run has ended (at once for a plain action).
    QCoro::Task<> executeAsync(QVariant parameter = {});

    // Call when something the enabling condition reads has changed.
    void raiseCanExecuteChanged();

Q_SIGNALS:
    void canExecuteChanged();
    void isExecutingChanged();
    void failed(const QString &message);

private:
    void setExecuting(bool executing);
    void reportFailure(std::exception_ptr failure);

    Action m_action;
    AsyncAction m_asyncAction;
    Condition m_condition;
    bool m_executing = false;
};
