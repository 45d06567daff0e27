#pragma once

#include <QObject>
#include <QString>

// Makes the page view model behind a menu key. Each page adds its line to PageFactory.cpp when
// it lands; a key without a page yet gives nothing, and the navigation then changes nothing.
namespace PageFactory {

// "Printers", "Scanner", "Files", "Settings" or "MyDevices" (exact, case-sensitive).
QObject *createPage(const QString &key);

// The feedback page that the menu footer opens.
QObject *createFeedbackPage();

} // namespace PageFactory
