#include "ListPageViewModel.h"

#include "GlobalData.h"
#include "ToastManager.h"

std::optional<QString> ListPageViewModel::signedInToken()
{
    if (!GlobalData::UserInfo || GlobalData::UserInfo->token.trimmed().isEmpty())
        return std::nullopt;
    return GlobalData::UserInfo->token;
}

void ListPageViewModel::attachToastHost(QObject *host)
{
    setToastManager(dynamic_cast<ToastManager *>(host));
}

void ListPageViewModel::showToast(const QString &text, NoticeKind kind, bool light)
{
    if (m_toastManager)
        m_toastManager->Show(text, kind, light);
}
