#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Protects the remembered password: AES-CBC with PKCS#7 padding under a per-user key kept in
// ".key" in the roaming application-data folder + "TamSel". A protected text is the Base64 of
// a fresh 16-byte IV followed by the ciphertext, so any AES-CBC implementation with the same
// key can read it. Nothing here writes to the log.
class SimpleCrypto {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    static QString KeyFilePath();

    // The key file's content, whatever its length up to the longest key (32 bytes); makes a
    // file of 32 random bytes, readable by the current user alone, when there is none. Throws
    // when the file cannot be read or made, is not a regular file or is longer than any key.
    static QByteArray LoadOrCreateKey();

    // Under the process's key, loaded once at the first use (a failed load fails every use).
    // A null text is protected as the empty text.
    static QString Encrypt(const QString &plainText);
    // Throws Error for a text that is not Base64, too short, not whole blocks or badly padded
    // (another key, damaged data).
    static QString Decrypt(const QString &protectedText);

    // The same with an explicit key: 16, 24 or 32 bytes select AES-128, -192 or -256; any other
    // length throws.
    static QString EncryptWithKey(const QByteArray &key, const QString &plainText);
    static QString DecryptWithKey(const QByteArray &key, const QString &protectedText);

private:
    static const QByteArray &MasterKey();
};
