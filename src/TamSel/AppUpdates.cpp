#include "App.h"

QCoro::Task<> App::CheckForUpdatesAsync()
{
    // The automatic update check comes with the updater.
    co_return;
}
