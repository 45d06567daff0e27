#include "ProcessRunner.h"

#include <QCoroProcess>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

class SystemProcessRunner : public ProcessRunner {
public:
    Platform::ElevatedStart startElevated(const QString &program, const QString &arguments) override
    {
        return Platform::startElevated(program.toStdString(), arguments.toStdString());
    }

    QCoro::Task<Ending> run(const QString &program, const QString &arguments) override
    {
        QProcess process;
        process.setProgram(program);
#ifdef Q_OS_WIN
        // The argument text goes to the program exactly as written, quotes included.
        process.setNativeArguments(arguments);
        // A console tool started from a windowed program would otherwise flash a console.
        process.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *startup) { startup->flags |= CREATE_NO_WINDOW; });
#else
        process.setArguments(QProcess::splitCommand(arguments));
#endif
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();
        if (!co_await qCoro(process).waitForStarted(-1))
            co_return Ending{std::nullopt, process.errorString()};
        co_await qCoro(process).waitForFinished(-1);
        if (process.exitStatus() != QProcess::NormalExit)
            co_return Ending{-1, {}};
        co_return Ending{process.exitCode(), {}};
    }
};

} // namespace

std::shared_ptr<ProcessRunner> systemProcessRunner()
{
    static const auto runner = std::make_shared<SystemProcessRunner>();
    return runner;
}
