#pragma once

#include "ApiTestSupport.h"
#include "SignInFakes.h"

#include "Dialogs/CustomDemoDialogViewModel.h"
#include "GlobalData.h"
#include "Services/ConfigStoreService.h"

#include "AppDataFolders.h"
#include "TestSupport.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

// One sign-in dialog's view model against the fake print service, with a roaming folder of
// its own, fake toasts, clipboard and browser, and a pipe name of its own.
class SignInDialog : public testing::Test {
protected:
    using Json = nlohmann::json;

    SignInDialog()
    {
        GlobalData::UserInfo.reset();
        environment.clipboard = &clipboard;
        environment.browser = &browser;
        environment.pipeName = QStringLiteral("signin-test-") + QUuid::createUuid().toString(QUuid::Id128);
        environment.clipboardPollIntervalMs = 20;
        environment.computerName = [] { return QStringLiteral("TEST-PC"); };
    }

    CustomDemoDialogViewModel &dialog()
    {
        if (!m_dialog) {
            m_dialog = std::make_unique<CustomDemoDialogViewModel>(environment);
            m_dialog->setToastManager(&toasts);
            closes = std::make_unique<QSignalSpy>(m_dialog.get(), &CustomDemoDialogViewModel::RequestClose);
        }
        return *m_dialog;
    }

    void dropDialog() { m_dialog.reset(); }

    ApiTest::FakePrintService &fake() { return ApiTest::FakePrintService::instance(); }

    void answer(const std::string &endpoint, const Json &reply)
    {
        fake().setScenario(ApiTest::FakePrintService::answering(endpoint, reply));
    }

    // Every body the fake received, parsed, in order.
    std::vector<Json> bodies()
    {
        std::vector<Json> out;
        for (const Json &request : fake().requests()) {
            EXPECT_EQ(request["problems"], Json::array()) << request.dump();
            out.push_back(request.contains("body") ? Json::parse(request["body"].get<std::string>()) : Json());
        }
        return out;
    }

    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    QByteArray settingsFile() const
    {
        QFile file(ConfigStoreService::ConfigFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool closedWith(const QVariant &result) const
    {
        return closes && closes->size() == 1 && closes->at(0).at(0) == result;
    }

    QTemporaryDir roaming;
    TestSupport::MovedAppDataFolder movedRoaming{TestSupport::AppDataFolder::Roaming, roaming.path()};
    FakeToasts toasts;
    FakeClipboard clipboard;
    FakeBrowser browser;
    SignInEnvironment environment;
    std::unique_ptr<QSignalSpy> closes;

private:
    std::unique_ptr<CustomDemoDialogViewModel> m_dialog;
};

inline constexpr const char *PhoneEndpoint = "/atenant/v2/client/login";
inline constexpr const char *CompanyEndpoint = "/atenant/v2/client/login-choose";
inline constexpr const char *ScanEndpoint = "/atenant/v2/client/login/scan";
inline constexpr const char *ScanChooseEndpoint = "/atenant/v2/client/login/scan-choose";
