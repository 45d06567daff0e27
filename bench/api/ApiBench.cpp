// api_bench: speed and memory of the API client against the fake print service on loopback.
//   1. 1000 sequential ListPendingFiles round trips: requests per second, client CPU per request.
//   2. One feedback upload with a 200 MB attachment: peak RSS growth of the client (streamed
//      uploads stay far below the file's size).
#include "API.h"
#include "GlobalData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Current and peak resident set size in KiB, from /proc.
long statusKiB(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

void report(const char *format, double a, double b, double c, double d = 0, double e = 0)
{
    std::printf(format, a, b, c, d, e);
}

QString makeBigFile(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QString::fromLatin1("big-attachment.bin"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    const QByteArray chunk(1 << 20, 'z');
    for (int i = 0; i < 200; ++i)
        f.write(chunk);
    return path;
}

// Texts are made outside the coroutines: GCC 12 miscompiles some literals inside one.
QCoro::Task<int> listRoundTrips(QString token, int rounds)
{
    int ok = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto result = co_await API::ListPendingFiles(token);
        ok += result && result->code == 0 ? 1 : 0;
    }
    co_return ok;
}

QCoro::Task<bool> upload(QString category, QString notes, QStringList paths)
{
    const auto uploaded = co_await API::SubmitFeedbackAsync(category, notes, paths, QString());
    co_return uploaded && uploaded->code == 0;
}

int benchmark()
{
    const QString token = QString::fromLatin1("bench-token");
    LirretClientLoginResultVo user;
    user.token = token;
    GlobalData::UserInfo = user;

    QCoro::waitFor(listRoundTrips(token, 1)); // warm up the connection
    constexpr int rounds = 1000;
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    const int ok = QCoro::waitFor(listRoundTrips(token, rounds));
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    report("ListPendingFiles x1000: %.0f ok, %.0f requests/s, %.1f us client CPU per request, %.3f ms per round trip\n",
           ok, rounds / seconds, cpu / rounds * 1e6, seconds / rounds * 1e3);

    QTemporaryDir dir;
    const QString path = makeBigFile(dir);
    const long rssBefore = statusKiB("VmRSS:");
    long peak = rssBefore;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, statusKiB("VmRSS:")); });
    sampler.start(5);
    clock.restart();
    const bool uploaded = QCoro::waitFor(upload(QString::fromLatin1("bench"), QString::fromLatin1("200 MB"), {path}));
    const double uploadSeconds = double(clock.nsecsElapsed()) / 1e9;
    sampler.stop();
    peak = std::max(peak, statusKiB("VmRSS:"));
    report("SubmitFeedbackAsync, 200 MB attachment: ok=%.0f in %.2f s (%.0f MB/s); RSS growth %.1f MiB (peak %.1f MiB)\n",
           uploaded, uploadSeconds, 200 / uploadSeconds, double(peak - rssBefore) / 1024.0, double(peak) / 1024.0);
    return ok == rounds && uploaded ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QProcess fake;
    fake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    fake.start(QStringLiteral(FAKE_PRINT_SERVICE), {QStringLiteral("--port"), QStringLiteral("0")});
    if (!fake.waitForStarted(5000) || !fake.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the fake print service did not start\n");
        return 1;
    }
    const QString line = QString::fromUtf8(fake.readLine()).trimmed();
    const QString origin = line.mid(line.indexOf(QLatin1String("http://")));
    qputenv("TAMSEL_API_ORIGIN", origin.toUtf8());

    const int status = benchmark();
    fake.terminate();
    fake.waitForFinished(3000);
    return status;
}
