#include "MyDeviceViewViewModel.h"

#include "API.h"
#include "FireAndForget.h"
#include "GlobalData.h"

#include <QPointer>

#include <stdexcept>

namespace {
const QString PageName = QStringLiteral("MyDevice");
}

MyDeviceViewViewModel::MyDeviceViewViewModel(QObject *parent) : ListPageViewModel(parent)
{
    m_refreshDevices = new Command([this](const QVariant &) { return FetchPendingFiles(); }, {}, this);
    if (const auto &user = GlobalData::UserInfo) {
        m_corpName = user->companyName;
        m_userName = user->name + QStringLiteral(" - ") + user->dept;
        m_cancelSubscription = MessageBus::instance().subscribe(
            QStringLiteral("CancelComputer"),
            [this](const QVariant &payload) { fireAndForget(CancelComputer(payload.toLongLong())); });
    }
}

QVariantList MyDeviceViewViewModel::DevicesForView() const
{
    QVariantList rows;
    rows.reserve(m_devices.size());
    for (const MyDeviceItem &device : m_devices)
        rows.append(QVariant::fromValue(device));
    return rows;
}

void MyDeviceViewViewModel::setDevices(QList<MyDeviceItem> devices)
{
    m_devices = std::move(devices);
    Q_EMIT DevicesChanged();
}

void MyDeviceViewViewModel::OnActivated()
{
    m_refreshDevices->execute();
}

QCoro::Task<> MyDeviceViewViewModel::FetchPendingFiles()
{
    return fetchDevices(true);
}

QCoro::Task<> MyDeviceViewViewModel::fetchDevices(bool askForSignIn)
{
    const std::optional<QString> token = signedInToken();
    if (!token) {
        MessageBus::instance().send(QStringLiteral("MustLogin"), PageName);
        co_return;
    }
    QPointer<MyDeviceViewViewModel> self(this);
    setIsLoading(true);
    try {
        const auto answer = co_await API::ListComputer(*token);
        if (!self)
            co_return;
        if (!answer) {
            showToast(QStringLiteral("获取设备列表失败"), NoticeKind::Error);
        } else if (answer->code == 0) {
            if (!answer->data)
                throw std::runtime_error("the answer holds no list");
            setDevices(*answer->data);
        } else if (answer->code == MustSignInAgain) {
            if (askForSignIn)
                MessageBus::instance().send(QStringLiteral("MustLogin"), PageName);
        } else {
            setDevices({});
        }
    } catch (...) {
        // The device list fails silently: the rows stay as they were.
    }
    if (self)
        setIsLoading(false);
}

QCoro::Task<> MyDeviceViewViewModel::CancelComputer(qint64 id)
{
    QPointer<MyDeviceViewViewModel> self(this);
    setIsLoading(true);
    // Never throws.
    const auto answer = co_await API::CancelComputer(id);
    if (!self)
        co_return;
    // Started, not awaited: the reload goes on by itself, also beside a fetch under way; an
    // expired sign-in is asked for once, here.
    fireAndForget(fetchDevices(!asksForSignIn(answer)));
    tellCancelOutcome(answer, PageName);
    setIsLoading(false);
}
