#include "ListPageViewModel.h"

#include "GlobalData.h"
#include "MessageBus.h"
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

void ListPageViewModel::tellCancelOutcome(const std::optional<ApiResult<QString>> &answer, const QString &pageName)
{
    if (answer && answer->code == 0) {
        showToast(QStringLiteral("已取消"), NoticeKind::Success, true);
        return;
    }
    if (asksForSignIn(answer)) {
        MessageBus::instance().send(QStringLiteral("MustLogin"), pageName);
        return;
    }
    QString text = QStringLiteral("取消失败");
    if (answer && !answer->msg.isEmpty())
        text += QStringLiteral(": ") + answer->msg;
    showToast(text, NoticeKind::Error);
}
