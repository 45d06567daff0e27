#pragma once

#include <QCoroTask>

// Starts nothing itself: takes a task that is already running (QCoro tasks start eagerly) and
// lets it finish on its own. A failure that escapes the task is written to the log at Error as
// "Unobserved task exception" instead of disappearing. Use it wherever a task is started and
// nobody awaits it.
void fireAndForget(QCoro::Task<> task);
