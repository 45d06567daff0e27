/*
 * Returns the window made main last, or null once it is destroyed.
 */
#include "ApplicationExtensions.h"

#include <QCoreApplication>

QWindow *ApplicationExtensions::GetTopLevel(QCoreApplication *application)
{
    if (!application)
        return nullptr;
    return s_mainWindow.data();
}
