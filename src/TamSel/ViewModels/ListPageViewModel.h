#pragma once

#include "Models/ApiResult.h"
#include "NotificationManager.h"
#include "ViewModelBase.h"

#include <optional>

class ToastManager;

// What the list pages (pending files, my devices) share: the loading flag the view's loading
// container shows, the window's toast manager handed over by the view, and the activation the
// view triggers each time it is shown.
class ListPageViewModel : public ViewModelBase {
    Q_OBJECT
    Q_PROPERTY(bool IsLoading READ IsLoading NOTIFY IsLoadingChanged)

public:
    using ViewModelBase::ViewModelBase;

    bool IsLoading() const { return m_isLoading; }

    // Not owned; until one is handed over the page's toasts are skipped.
    ToastManager *toastManager() const { return m_toastManager; }
    void setToastManager(ToastManager *manager) { m_toastManager = manager; }
    // The same for QML, which passes the window's toast host; anything else counts as none.
    Q_INVOKABLE void attachToastHost(QObject *host);

    // The page's activation block; the view runs it each time it is shown.
    Q_INVOKABLE void Activate() { OnActivated(); }

Q_SIGNALS:
    void IsLoadingChanged();

protected:
    // The answer code that asks for a new sign-in.
    static constexpr qint32 MustSignInAgain = 35003;
    // The signed-in user's token, or nothing when nobody is signed in with one.
    static std::optional<QString> signedInToken();

    virtual void OnActivated() = 0;
    void setIsLoading(bool value) { setField(m_isLoading, value, &ListPageViewModel::IsLoadingChanged); }
    void showToast(const QString &text, NoticeKind kind, bool light = false);
    // Tells how a cancel or unlink the user asked for went, once the list has been reloaded:
    // success only when the service accepted it; an expired sign-in starts the page's sign-in
    // (`pageName` for "MustLogin"); a refusal or no answer at all is a failure.
    void tellCancelOutcome(const std::optional<ApiResult<QString>> &answer, const QString &pageName);
    static bool asksForSignIn(const std::optional<ApiResult<QString>> &answer)
    {
        return answer && answer->code == MustSignInAgain;
    }

private:
    bool m_isLoading = false;
    ToastManager *m_toastManager = nullptr;
};
