#include "ApiTestSupport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

#include <gtest/gtest.h>

#include <stdexcept>

namespace ApiTest {
namespace {

// Blocks by spinning a local event loop until the reply finishes, so other events of this thread
// are handled meanwhile. Any verb but GET is sent as a POST.
QByteArray exchange(const QString &url, const QByteArray &verb, const QByteArray &body = {})
{
    // A manager of its own for every call, gone before the application object is.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = verb == "GET" ? manager.get(request) : manager.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Declared after the manager and therefore destroyed before it, also when the error below
    // throws.
    std::unique_ptr<QNetworkReply> owned(reply);
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error("fake service control failed: " + reply->errorString().toStdString());
    return reply->readAll();
}

// Started before the first test, so the API's origin (made once per process) points at it.
class FakeServiceEnvironment : public ::testing::Environment {
public:
    void SetUp() override { FakePrintService::instance(); }
};
// GoogleTest takes ownership of the environment and deletes it. Initialising this variable is what
// registers it, before main runs the tests.
[[maybe_unused]] auto *const environment = ::testing::AddGlobalTestEnvironment(new FakeServiceEnvironment);

} // namespace

struct FakePrintService::Process {
    QProcess process;
    // Gives the child up to three seconds to end by itself; a QProcess destroyed while still
    // running kills its process.
    ~Process()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
};

FakePrintService::FakePrintService() : m_process(std::make_unique<Process>())
{
    // Already running where this test cannot start it: a Windows test under wine uses the
    // one the test script started natively beside it.
    m_origin = qEnvironmentVariable("TAMSEL_FAKE_PRINT_SERVICE_ORIGIN");
    if (!m_origin.isEmpty()) {
        qputenv("TAMSEL_API_ORIGIN", m_origin.toUtf8());
        return;
    }
    m_process->process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->process.start(QStringLiteral(FAKE_PRINT_SERVICE), {QStringLiteral("--port"), QStringLiteral("0")});
    if (!m_process->process.waitForStarted(20000) || !m_process->process.waitForReadyRead(20000))
        throw std::runtime_error("the fake print service did not start");
    const QString line = QString::fromUtf8(m_process->process.readLine()).trimmed();
    m_origin = line.mid(line.indexOf(QLatin1String("http://")));
    qputenv("TAMSEL_API_ORIGIN", m_origin.toUtf8());
}

FakePrintService &FakePrintService::instance()
{
    static FakePrintService service;
    return service;
}

void FakePrintService::setScenario(const nlohmann::json &scenario)
{
    exchange(m_origin + QStringLiteral("/__scenario"), "POST", QByteArray::fromStdString(scenario.dump()));
}

nlohmann::json FakePrintService::requests()
{
    return nlohmann::json::parse(exchange(m_origin + QStringLiteral("/__requests"), "GET").toStdString());
}

nlohmann::json FakePrintService::answering(const std::string &endpoint, const nlohmann::json &answer)
{
    return {{"endpoints", {{endpoint, {{"default", answer}}}}}};
}

nlohmann::json FakePrintService::calls(const std::string &endpoint, const nlohmann::json &answers)
{
    return {{"endpoints", {{endpoint, {{"calls", answers}}}}}};
}

} // namespace ApiTest
