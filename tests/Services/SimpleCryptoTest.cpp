#include "TempRoaming.h"
#include "TestProcess.h"

#include "Services/SimpleCrypto.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <sddl.h>
#else
#include <sys/stat.h>
#endif

#include <string>
#include <thread>
#include <vector>

namespace {

// Who may use the file: its DACL in SDDL on Windows ("D:P(A;;FA;;;<user>)" for one protected
// entry), the permission bits elsewhere ("600").
std::string accessOf(const QString &path)
{
#ifdef _WIN32
    const std::wstring name = path.toStdWString();
    DWORD length = 0;
    GetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &length);
    std::vector<unsigned char> descriptor(length);
    if (length == 0 || !GetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), length, &length))
        return "unreadable";
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr))
        return "unreadable";
    const QString sddl = QString::fromWCharArray(text);
    LocalFree(text);
    // The one entry's trustee is the current user, whatever its SID.
    return sddl.section(';', 0, 4).toStdString() + (sddl.count('(') == 1 ? "" : " and more");
#else
    struct stat info {};
    if (stat(path.toUtf8().constData(), &info) != 0)
        return "unreadable";
    return QString::number(info.st_mode & 0777, 8).toStdString();
#endif
}

#ifdef _WIN32
const std::string ownerOnlyAccess = "D:P(A;;FA;;";
#else
const std::string ownerOnlyAccess = "600";
#endif

QByteArray keyOf(int length, char seed = 1)
{
    QByteArray key(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        key[i] = static_cast<char>(seed * 31 + i * 7);
    return key;
}

const QByteArray key256 = keyOf(32);

TEST(SimpleCrypto, RoundTripsAnyText)
{
    for (const QString &text : {QString(), QString(""), QStringLiteral("p"), QStringLiteral("exactly16bytes!!"),
                               QString::fromUtf8("密码+/= 😀"), QString(1000, QChar('x'))}) {
        const QString protectedText = SimpleCrypto::EncryptWithKey(key256, text);
        EXPECT_EQ(SimpleCrypto::DecryptWithKey(key256, protectedText), text.isNull() ? QString("") : text);
    }
}

TEST(SimpleCrypto, EveryCallUsesAFreshVector)
{
    const QString first = SimpleCrypto::EncryptWithKey(key256, QStringLiteral("same"));
    const QString second = SimpleCrypto::EncryptWithKey(key256, QStringLiteral("same"));
    EXPECT_NE(first, second);
    EXPECT_NE(QByteArray::fromBase64(first.toLatin1()).left(16), QByteArray::fromBase64(second.toLatin1()).left(16));
}

TEST(SimpleCrypto, LengthFollowsTheBlockCount)
{
    struct Case { int bytes; int base64Length; };
    for (const Case c : {Case{0, 44}, Case{1, 44}, Case{15, 44}, Case{16, 64}, Case{31, 64}, Case{32, 88}})
        EXPECT_EQ(SimpleCrypto::EncryptWithKey(key256, QString(c.bytes, QChar('a'))).size(), c.base64Length) << c.bytes;
}

TEST(SimpleCrypto, KeyLengthSelectsTheCipherOrFails)
{
    for (const int length : {16, 24, 32}) {
        const QByteArray key = keyOf(length);
        EXPECT_EQ(SimpleCrypto::DecryptWithKey(key, SimpleCrypto::EncryptWithKey(key, QStringLiteral("t"))),
                  QStringLiteral("t"))
            << length;
    }
    const QString valid = SimpleCrypto::EncryptWithKey(key256, QStringLiteral("t"));
    for (const int length : {0, 1, 15, 17, 31, 33, 64}) {
        EXPECT_THROW(SimpleCrypto::EncryptWithKey(keyOf(length), QStringLiteral("t")), SimpleCrypto::Error) << length;
        EXPECT_THROW(SimpleCrypto::DecryptWithKey(keyOf(length), valid), SimpleCrypto::Error) << length;
    }
}

TEST(SimpleCrypto, BadProtectedTextsFail)
{
    const QString valid = SimpleCrypto::EncryptWithKey(key256, QStringLiteral("t"));
    const QByteArray raw = QByteArray::fromBase64(valid.toLatin1());
    for (const QString &bad : {QString(), QString(""), QStringLiteral("not base64!"), QStringLiteral("abc"),
                              QString::fromLatin1(raw.left(15).toBase64()), QString::fromLatin1(raw.left(16).toBase64()),
                              QString::fromLatin1(raw.left(31).toBase64()), valid.left(valid.size() - 4)})
        EXPECT_THROW(SimpleCrypto::DecryptWithKey(key256, bad), SimpleCrypto::Error) << bad.toStdString();
}

TEST(SimpleCrypto, AnotherKeyNeverGivesTheTextBack)
{
    int failures = 0;
    for (int i = 0; i < 50; ++i) {
        const QString protectedText = SimpleCrypto::EncryptWithKey(key256, QStringLiteral("secret"));
        try {
            EXPECT_NE(SimpleCrypto::DecryptWithKey(keyOf(32, 2), protectedText), QStringLiteral("secret"));
        } catch (const SimpleCrypto::Error &) {
            ++failures;
        }
    }
    EXPECT_GT(failures, 40); // bad padding in almost every case
}

// The protected form is plain AES-CBC: the standard command line reads what we write, and we
// read what it writes.
class OpenSslInterop : public testing::Test {
protected:
    static QString hex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); }

    QByteArray runOpenSsl(const QStringList &arguments, const QByteArray &input)
    {
        QTemporaryFile in;
        EXPECT_TRUE(in.open());
        in.write(input);
        in.flush();
        TestProcess process;
        EXPECT_TRUE(process.start(QStringLiteral("openssl"), arguments + QStringList{QStringLiteral("-in"), TestProcess::peerPath(in.fileName())}))
            << process.errorString().toStdString();
        EXPECT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }
};

TEST_F(OpenSslInterop, DecryptsWhatWeWrite)
{
    for (const auto &[cipher, length] : {std::pair{"-aes-256-cbc", 32}, std::pair{"-aes-128-cbc", 16}}) {
        const QByteArray key = keyOf(length, 3);
        const QString text = QString::fromUtf8("岚锐 password + 0123456789");
        const QByteArray raw = QByteArray::fromBase64(SimpleCrypto::EncryptWithKey(key, text).toLatin1());
        const QByteArray clear = runOpenSsl({QStringLiteral("enc"), QString::fromLatin1(cipher), QStringLiteral("-d"),
                                             QStringLiteral("-K"), hex(key), QStringLiteral("-iv"), hex(raw.left(16))},
                                            raw.mid(16));
        EXPECT_EQ(clear, text.toUtf8()) << cipher;
    }
}

TEST_F(OpenSslInterop, WeDecryptWhatItWrites)
{
    const QByteArray iv = keyOf(16, 9);
    const QByteArray cipherText = runOpenSsl({QStringLiteral("enc"), QStringLiteral("-aes-256-cbc"), QStringLiteral("-K"),
                                              hex(key256), QStringLiteral("-iv"), hex(iv)},
                                             QByteArray("from the command line"));
    EXPECT_EQ(SimpleCrypto::DecryptWithKey(key256, QString::fromLatin1((iv + cipherText).toBase64())),
              QStringLiteral("from the command line"));
}

TEST(KeyFile, IsMadeOnceWithOwnerOnlyAccess)
{
    TempRoaming roaming;
    const QString path = SimpleCrypto::KeyFilePath();
    EXPECT_EQ(path, QDir::toNativeSeparators(roaming.path() + "/TamSel/.key"));

    QByteArray keys[2];
    std::thread first([&] { keys[0] = SimpleCrypto::LoadOrCreateKey(); });
    std::thread second([&] { keys[1] = SimpleCrypto::LoadOrCreateKey(); });
    first.join();
    second.join();
    EXPECT_EQ(keys[0].size(), 32);
    EXPECT_EQ(keys[0], keys[1]);

    EXPECT_EQ(accessOf(path), ownerOnlyAccess);
    EXPECT_EQ(QDir(roaming.path() + "/TamSel").entryList(QDir::Files | QDir::Hidden), QStringList{".key"});
    EXPECT_EQ(SimpleCrypto::LoadOrCreateKey(), keys[0]);
}

TEST(KeyFile, ExistingContentIsUsedWhateverItsLength)
{
    TempRoaming roaming;
    QDir().mkpath(roaming.path() + "/TamSel");
    QFile file(SimpleCrypto::KeyFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("short");
    file.close();
    EXPECT_EQ(SimpleCrypto::LoadOrCreateKey(), QByteArray("short"));
}

TEST(KeyFile, IsReadNoFurtherThanAKeyReaches)
{
    TempRoaming roaming;
    QDir().mkpath(roaming.path() + "/TamSel");
    const QString path = SimpleCrypto::KeyFilePath();

    // A link to an endless device: refused at once, not read until memory runs out.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
    EXPECT_THROW(SimpleCrypto::LoadOrCreateKey(), SimpleCrypto::Error);
    ASSERT_TRUE(QFile::remove(path));

    // Longer than any key: no key, without reading it whole.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1024 * 1024, 'k'));
    file.close();
    EXPECT_THROW(SimpleCrypto::LoadOrCreateKey(), SimpleCrypto::Error);
}

// Runs in a child process only: the process key is loaded once, so each key file needs a
// process of its own.
TEST(ProcessKeyProbe, Run)
{
    if (qEnvironmentVariableIsEmpty("TAMSEL_KEY_PROBE"))
        GTEST_SKIP() << "started by ProcessKey tests";
    const int expectLength = qEnvironmentVariableIntValue("TAMSEL_KEY_PROBE");
    if (expectLength == 16 || expectLength == 24 || expectLength == 32 || expectLength == -1) {
        const QString protectedText = SimpleCrypto::Encrypt(QStringLiteral("pw"));
        EXPECT_EQ(SimpleCrypto::Decrypt(protectedText), QStringLiteral("pw"));
        EXPECT_EQ(protectedText.size(), 44);
    } else {
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_THROW(SimpleCrypto::Encrypt(QStringLiteral("pw")), SimpleCrypto::Error);
            EXPECT_THROW(SimpleCrypto::Decrypt(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")),
                         SimpleCrypto::Error);
        }
    }
}

int runProbe(const QString &roaming, int keyLength)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    TestSupport::moveAppDataFolder(env, TestSupport::AppDataFolder::Roaming, roaming);
    env.insert(QStringLiteral("TAMSEL_KEY_PROBE"), QString::number(keyLength));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ProcessKeyProbe.Run")});
    child.waitForFinished(30000);
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

TEST(ProcessKey, FirstUseMakesTheKeyAndTheFolder)
{
    TempRoaming roaming;
    EXPECT_EQ(runProbe(roaming.path(), -1), 0);
    EXPECT_EQ(QFileInfo(roaming.path() + "/TamSel/.key").size(), 32);
}

TEST(ProcessKey, KeyFileLengthDecidesEveryUse)
{
    for (const int length : {0, 16, 20, 24, 32, 48}) {
        TempRoaming roaming;
        QDir().mkpath(roaming.path() + "/TamSel");
        QFile file(roaming.path() + "/TamSel/.key");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(keyOf(length));
        file.close();
        EXPECT_EQ(runProbe(roaming.path(), length), 0) << length;
    }
}

TEST(ProcessKey, DeletedKeyFileMakesOldTextsUnreadable)
{
    TempRoaming roaming;
    EXPECT_EQ(runProbe(roaming.path(), -1), 0);
    QFile keyFile(roaming.path() + "/TamSel/.key");
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray oldKey = keyFile.readAll();
    keyFile.close();
    const QString old = SimpleCrypto::EncryptWithKey(oldKey, QStringLiteral("remembered"));
    ASSERT_TRUE(QFile::remove(roaming.path() + "/TamSel/.key"));
    const QByteArray newKey = SimpleCrypto::LoadOrCreateKey();
    EXPECT_NE(newKey, oldKey);
    try {
        EXPECT_NE(SimpleCrypto::DecryptWithKey(newKey, old), QStringLiteral("remembered"));
    } catch (const SimpleCrypto::Error &) {
    }
}

} // namespace
