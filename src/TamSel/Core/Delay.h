#pragma once

#include <QCoroTask>

#include <chrono>

// Waits `duration` without blocking the thread: its event loop runs other work meanwhile.
// A precise timer, because a coarse one may end up to 5 % early and the client's waits are
// meant as minimums (a second between attempts, a second before a button comes back).
QCoro::Task<> delay(std::chrono::milliseconds duration);
