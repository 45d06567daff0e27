#include "SimpleCrypto.h"

#include "OwnerOnlyFile.h"

#include <Platform.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {

constexpr int IvLength = 16;
constexpr int BlockLength = 16;
constexpr int NewKeyLength = 32;
constexpr int LongestKeyLength = 32;

const EVP_CIPHER *cipherFor(const QByteArray &key)
{
    switch (key.size()) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: throw SimpleCrypto::Error("the key length is not a valid AES key length");
    }
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw SimpleCrypto::Error("the cipher could not be set up");
    return context;
}

auto bytes(QByteArray &array) { return reinterpret_cast<unsigned char *>(array.data()); }
auto bytes(const QByteArray &array) { return reinterpret_cast<const unsigned char *>(array.constData()); }

std::filesystem::path toPath(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t *>(utf8.constData()),
                                               static_cast<std::size_t>(utf8.size())));
}

} // namespace

QString SimpleCrypto::KeyFilePath()
{
    const QString roaming = QString::fromStdString(Platform::knownFolderPath(Platform::KnownFolder::RoamingAppData));
    return QDir::toNativeSeparators(QDir(roaming).filePath(QStringLiteral("TamSel/.key")));
}

QByteArray SimpleCrypto::LoadOrCreateKey()
{
    // Two threads of this process arriving together make one key between them.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);

    const QString path = KeyFilePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw Error("the key folder could not be created");

    for (;;) {
        QFile file(path);
        if (file.exists()) {
            // Read no further than a key reaches: a .key that is a device (a link to
            // /dev/zero) or a huge file would otherwise be read without end, and a pipe would
            // block the first use for good.
            if (!QFileInfo(path).isFile())
                throw Error("the key file is not a regular file");
            if (!file.open(QIODevice::ReadOnly))
                throw Error("the key file could not be read");
            QByteArray key = file.read(LongestKeyLength + 1);
            if (key.size() > LongestKeyLength)
                throw Error("the key file is longer than any key");
            return key;
        }
        QByteArray key(NewKeyLength, Qt::Uninitialized);
        if (RAND_bytes(bytes(key), NewKeyLength) != 1)
            throw Error("no random bytes for a new key");
        if (createOwnerOnlyFile(toPath(path), bytes(key), static_cast<std::size_t>(key.size())))
            return key;
        // Another process made it meanwhile: use that one.
    }
}

const QByteArray &SimpleCrypto::MasterKey()
{
    static std::once_flag once;
    static QByteArray key;
    static std::exception_ptr failure;
    std::call_once(once, [] {
        try {
            key = LoadOrCreateKey();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    return key;
}

QString SimpleCrypto::Encrypt(const QString &plainText)
{
    return EncryptWithKey(MasterKey(), plainText);
}

QString SimpleCrypto::Decrypt(const QString &protectedText)
{
    return DecryptWithKey(MasterKey(), protectedText);
}

QString SimpleCrypto::EncryptWithKey(const QByteArray &key, const QString &plainText)
{
    const EVP_CIPHER *cipher = cipherFor(key);
    const QByteArray clear = plainText.toUtf8();

    QByteArray out(IvLength + clear.size() + BlockLength, Qt::Uninitialized);
    if (RAND_bytes(bytes(out), IvLength) != 1)
        throw Error("no random bytes for the initialisation vector");

    CipherContext context = newContext();
    int written = 0;
    int finished = 0;
    if (EVP_EncryptInit_ex(context.get(), cipher, nullptr, bytes(key), bytes(out)) != 1
        || EVP_EncryptUpdate(context.get(), bytes(out) + IvLength, &written, bytes(clear), static_cast<int>(clear.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), bytes(out) + IvLength + written, &finished) != 1)
        throw Error("the text could not be encrypted");
    out.truncate(IvLength + written + finished);
    return QString::fromLatin1(out.toBase64());
}

QString SimpleCrypto::DecryptWithKey(const QByteArray &key, const QString &protectedText)
{
    const EVP_CIPHER *cipher = cipherFor(key);
    if (protectedText.isNull())
        throw Error("there is no protected text");
    const auto decoded = QByteArray::fromBase64Encoding(protectedText.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || protectedText.size() % 4 != 0)
        throw Error("the protected text is not Base64");
    const QByteArray &data = *decoded;
    if (data.size() < IvLength)
        throw Error("the protected text is too short");
    const qsizetype cipherLength = data.size() - IvLength;
    if (cipherLength % BlockLength != 0)
        throw Error("the protected text is not a whole number of blocks");

    QByteArray clear(cipherLength + BlockLength, Qt::Uninitialized);
    CipherContext context = newContext();
    int written = 0;
    int finished = 0;
    if (EVP_DecryptInit_ex(context.get(), cipher, nullptr, bytes(key), bytes(data)) != 1
        || EVP_DecryptUpdate(context.get(), bytes(clear), &written, bytes(data) + IvLength, static_cast<int>(cipherLength)) != 1
        || EVP_DecryptFinal_ex(context.get(), bytes(clear) + written, &finished) != 1)
        throw Error("the protected text could not be decrypted");
    clear.truncate(written + finished);
    if (clear.startsWith("\xEF\xBB\xBF"))
        clear.remove(0, 3);
    return QString::fromUtf8(clear);
}
