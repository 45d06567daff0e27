#pragma once

#include <QIODevice>
#include <QPointer>

// A request body that can be read through once. Qt's HTTP layer sends a request again by itself
// when a kept-alive connection breaks before any answer, rewinding the body first; refusing the
// rewind makes that re-send fail as an error instead, so the caller's own attempts are the only
// ones. Rewinding before anything was read (the first send starting afresh) is allowed.
class OnePassUpload final : public QIODevice {
public:
    // Reads from `source`, which must outlive the reading and is not owned.
    explicit OnePassUpload(QIODevice *source, QObject *parent = nullptr);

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
};
