#include "FireAndForget.h"

#include "Log.h"

namespace {

QCoro::Task<> observe(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        Log::error("Unobserved task exception", std::current_exception());
    }
}

} // namespace

void fireAndForget(QCoro::Task<> task)
{
    // The returned task is dropped at once; QCoro lets a dropped, unfinished task run to its end.
    observe(std::move(task));
}
