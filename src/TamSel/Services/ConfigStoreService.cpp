#include "ConfigStoreService.h"

#include "LocalConfigJson.h"
#include "SimpleCrypto.h"

#include "Log.h"

#include <Platform.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace {

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the settings file could not be opened: " + file.errorString().toStdString());
    return file.readAll();
}

bool isBlank(const QByteArray &content)
{
    QByteArrayView text(content);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    return QString::fromUtf8(text).trimmed().isEmpty();
}

// The record a save starts from: a new one for a missing, blank or null file. Throws when the
// file cannot be read or parsed, so a save never overwrites what it could not understand.
LocalConfig currentRecord()
{
    const std::optional<QByteArray> content = readAll(ConfigStoreService::ConfigFile());
    if (!content || isBlank(*content))
        return {};
    return LocalConfigJson::parse(*content).value_or(LocalConfig{});
}

void replaceFile(const QString &path, const QByteArray &content)
{
    // Unbuffered: a buffered QSaveFile loses a write error that happens while it is flushed on
    // commit and then renames the short file into place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(content) != content.size()
        || !file.commit())
        throw std::runtime_error("the settings file could not be written: " + file.errorString().toStdString());
}

void makeConfigDir()
{
    if (!QDir().mkpath(ConfigStoreService::ConfigDir()))
        throw std::runtime_error("the settings folder could not be created");
}

} // namespace

QString ConfigStoreService::ConfigDir()
{
    const QString roaming = QString::fromStdString(Platform::knownFolderPath(Platform::KnownFolder::RoamingAppData));
    return QDir::toNativeSeparators(QDir(roaming).filePath(QStringLiteral("CorvaneTamSel")));
}

QString ConfigStoreService::ConfigFile()
{
    return QDir::toNativeSeparators(QDir(ConfigDir()).filePath(QStringLiteral("settings.json")));
}

QCoro::Task<std::optional<LocalConfig>> ConfigStoreService::LoadConfigAsync()
{
    const QString path = ConfigFile();
    Log::info(QStringLiteral("read from ") + path);
    try {
        const std::optional<QByteArray> content = readAll(path);
        if (!content || isBlank(*content))
            co_return std::nullopt;
        co_return LocalConfigJson::parse(*content);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> ConfigStoreService::SaveAutoStart(bool autoStart)
{
    makeConfigDir();
    Log::info(QStringLiteral("SaveAutoStart ") + ConfigDir());
    try {
        LocalConfig record = currentRecord();
        record.AutoStart = autoStart;
        replaceFile(ConfigFile(), LocalConfigJson::serialize(record));
    } catch (...) {
        Log::error(std::string("Failed to save localConfig auto-start=") + (autoStart ? "True" : "False"),
                   std::current_exception());
    }
    co_return;
}

QCoro::Task<> ConfigStoreService::SaveUserNameAsync(QString userName, QString password)
{
    makeConfigDir();
    Log::info(QStringLiteral("SaveUserNameAsync ") + ConfigDir());
    try {
        LocalConfig record = currentRecord();
        record.Pwd = SimpleCrypto::Encrypt(password);
        record.LastUserName = userName;
        const QByteArray content = LocalConfigJson::serialize(record);
        Log::info(QStringLiteral("SaveUserNameAsync ") + ConfigFile());
        replaceFile(ConfigFile(), content);
    } catch (...) {
        Log::error(("Failed to save localConfig userName=" + userName).toStdString(), std::current_exception());
    }
    co_return;
}
