#include "SettingsViewViewModel.h"

#include "API.h"
#include "MessageBus.h"
#include "GlobalData.h"
#include "Log.h"
#include "Services/ConfigStoreService.h"
#include "Services/SystemConfigFixer.h"
#include "UpdateErrors.h"

#include <QPointer>

namespace {

const QString Direct = QStringLiteral("Direct");
const QString Secure = QStringLiteral("Secure");
const QString ModifyFailed = QStringLiteral("抱歉，修改失败: ");

} // namespace

SettingsViewViewModel::Services SettingsViewViewModel::systemServices()
{
    return {.setAutoStart = &SystemConfigFixer::SetAutoStartAsync, .updateSessions = feedUpdateSessions()};
}

SettingsViewViewModel::SettingsViewViewModel(QObject *parent) : SettingsViewViewModel(systemServices(), parent) {}

SettingsViewViewModel::SettingsViewViewModel(Services services, QObject *parent)
    : ViewModelBase(parent), m_services(std::move(services))
{
    m_autoStartChangedCommand =
        new Command([this](const QVariant &enable) { return AutoStartChanged(enable.toBool()); }, {}, this);
    m_optionChangedCommand =
        new Command([this](const QVariant &option) { return OnOptionChanged(option.toString()); }, {}, this);
    m_checkUpdates = new Command([this](const QVariant &) { return UpdateMyApp(); }, {}, this);
    m_loadConfig = new Command([this](const QVariant &) { return LoadSavedConfigAsync(); }, {}, this);
}

void SettingsViewViewModel::setLoadConfig(Command *command)
{
    if (m_loadConfig == command)
        return;
    m_loadConfig = command;
    Q_EMIT LoadConfigChanged();
}

void SettingsViewViewModel::Activate()
{
    if (m_loadConfig)
        m_loadConfig->execute();
}

QCoro::Task<> SettingsViewViewModel::LoadSavedConfigAsync()
{
    QPointer<SettingsViewViewModel> self(this);
    const std::optional<LocalConfig> config = co_await ConfigStoreService::LoadConfigAsync();
    if (!self)
        co_return;
    if (config)
        setAutoStart(config->AutoStart);
    if (GlobalData::UserInfo && GlobalData::UserInfo->printMode) {
        m_confirmedOption = *GlobalData::UserInfo->printMode == 1 ? Direct : Secure;
        setSelectedOption(m_confirmedOption);
    }
}

QCoro::Task<> SettingsViewViewModel::AutoStartChanged(bool enable)
{
    QPointer<SettingsViewViewModel> self(this);
    // The switch tells its own failures on "Toast", with the reason.
    const bool switched = co_await m_services.setAutoStart(enable);
    if (switched) {
        co_await ConfigStoreService::SaveAutoStart(enable);
    } else if (self) {
        // The box was clicked from the other state; it must not show one the computer lacks.
        setAutoStart(!enable);
    }
}

QCoro::Task<> SettingsViewViewModel::OnOptionChanged(QString option)
{
    Log::info(QStringLiteral("选项已更改为: ") + option);
    if (option.trimmed().isEmpty()) {
        MessageBus::instance().send(QStringLiteral("Toast"), QStringLiteral("请选择打印模式"));
        co_return;
    }
    QPointer<SettingsViewViewModel> self(this);
    try {
        const auto answer = co_await API::ModifyPrintMode(option);
        const bool changed = answer && answer->code == 0;
        // The account's mode as the service now holds it, so that the page opened again shows it.
        if (changed && GlobalData::UserInfo)
            GlobalData::UserInfo->printMode = option == Direct ? 1 : 2;
        if (!self)
            co_return;
        if (!answer)
            m_toasts.show(ModifyFailed + QStringLiteral("未知错误"), NoticeKind::Error);
        else if (answer->code != 0)
            m_toasts.show(ModifyFailed + answer->msg, NoticeKind::Error);
        else
            m_toasts.show(QStringLiteral("修改成功,下次打印将以此模式为准"), NoticeKind::Success);
        if (changed)
            m_confirmedOption = option;
        setSelectedOption(m_confirmedOption);
    } catch (...) {
        Log::error("Failed modify printMode", std::current_exception());
        if (self) {
            m_toasts.show(ModifyFailed + Log::describe(std::current_exception()), NoticeKind::Error);
            setSelectedOption(m_confirmedOption);
        }
    }
}

QCoro::Task<> SettingsViewViewModel::UpdateMyApp()
{
    QPointer<SettingsViewViewModel> self(this);
    QString tip;
    try {
        const std::unique_ptr<UpdateSession> session = m_services.updateSessions();
        Log::info("init update manager");
        const std::optional<QString> release = co_await session->CheckForUpdatesAsync();
        if (!release) {
            Log::info("newVersion is null");
            tip = QStringLiteral("已经是最新版本啦");
        } else {
            Log::info(QStringLiteral("newVersion: ") + *release);
            if (self)
                setVersionTip(QStringLiteral("发现新版本，更新中..."));
            co_await session->DownloadUpdatesAsync();
            Log::info("download completed");
            co_await session->ApplyUpdatesAndRestart();
            co_return;
        }
    } catch (const Updater::NotInstalledError &) {
        Log::error("This is not an installed version", std::current_exception());
        tip = QStringLiteral("此版本不支持更新，请从官网下载安装包，重新安装");
    } catch (...) {
        Log::error("Failed to update app", std::current_exception());
        tip = QStringLiteral("抱歉，检查更新失败");
    }
    if (self)
        setVersionTip(tip);
}
