#include "PageFactory.h"

#include "MyDeviceViewViewModel.h"
#include "PendingFileViewViewModel.h"
#include "PrintersViewViewModel.h"
#include "ScanViewViewModel.h"

namespace PageFactory {

QObject *createPage(const QString &key)
{
    // One line per page as it lands.
    if (key == u"Printers")
        return new PrintersViewViewModel;
    if (key == u"Scanner")
        return new ScanViewViewModel;
    if (key == u"Files")
        return new PendingFileViewViewModel;
    if (key == u"MyDevices")
        return new MyDeviceViewViewModel;
    return nullptr;
}

QObject *createFeedbackPage()
{
    return nullptr;
}

} // namespace PageFactory
