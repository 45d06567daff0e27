#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to its end in a nested event loop and hands back its result, or rethrows its
// failure here (a plain blocking wait would never return from a task that fails).
template<typename T>
T awaitTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool finished = false;
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    [](QCoro::Task<T> inner, auto &result, std::exception_ptr &failure, bool &finished, QEventLoop &loop) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await inner;
            else
                result.emplace(co_await inner);
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        loop.quit();
    }(std::move(task), result, failure, finished, loop);
    if (!finished)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}
