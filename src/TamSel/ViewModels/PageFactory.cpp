#include "PageFactory.h"

namespace PageFactory {

QObject *createPage(const QString &key)
{
    // One line per page as it lands, e.g.
    //   if (key == u"Printers") return new PrintersViewViewModel;
    Q_UNUSED(key);
    return nullptr;
}

QObject *createFeedbackPage()
{
    return nullptr;
}

} // namespace PageFactory
