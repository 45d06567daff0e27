/*
 * Hands the update check to UpdateCheck and finishes when that does.
 */
#include "App.h"

#include "Services/UpdateCheck.h"

QCoro::Task<> App::CheckForUpdatesAsync()
{
    co_await UpdateCheck::CheckForUpdatesAsync();
}
