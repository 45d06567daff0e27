#pragma once

#include <QIODevice>
#include <QPointer>

// A request body that is read through once for each answer of the service. Qt's HTTP layer
// sends a request again by itself when a kept-alive connection breaks before any answer,
// rewinding the body first; refusing that rewind makes the re-send fail as an error instead, so
// the caller's own attempts are the only ones. A rewind after an answer (a redirect that keeps
// the method asks for the body again) is the service's wish, not a blind repeat, and is allowed,
// as is one before anything was read.
class OnePassUpload final : public QIODevice {
public:
    // Reads from `source`, which must outlive the reading and is not owned.
    explicit OnePassUpload(QIODevice *source, QObject *parent = nullptr);

    // The service answered the request (its status line and headers arrived).
    void answerArrived();

    bool isSequential() const override;
    qint64 size() const override;
    bool seek(qint64 position) override;
    bool reset() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QPointer<QIODevice> m_source;
    bool m_handedOut = false;
    int m_rewindsGranted = 0;
};
