#include "PageFactory.h"

#include "FeedbackViewViewModel.h"
#include "MyDeviceViewViewModel.h"
#include "PendingFileViewViewModel.h"
#include "PrintersViewViewModel.h"
#include "ScanViewViewModel.h"
#include "SettingsViewViewModel.h"
#include "Pages/FileDialogAttachmentPicker.h"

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
    if (key == u"Settings")
        return new SettingsViewViewModel;
    return nullptr;
}

QObject *createFeedbackPage()
{
    auto *page = new FeedbackViewViewModel;
    page->setPicker(std::make_shared<FileDialogAttachmentPicker>());
    return page;
}

} // namespace PageFactory
