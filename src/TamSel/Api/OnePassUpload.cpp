#include "OnePassUpload.h"

OnePassUpload::OnePassUpload(QIODevice *source, QObject *parent) : QIODevice(parent), m_source(source)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void OnePassUpload::answerArrived()
{
    ++m_rewindsGranted;
}

bool OnePassUpload::isSequential() const
{
    return !m_source || m_source->isSequential();
}

qint64 OnePassUpload::size() const
{
    return m_source ? m_source->size() : 0;
}

bool OnePassUpload::seek(qint64 position)
{
    if (!m_source)
        return false;
    const bool rewind = m_handedOut && position != pos();
    if (rewind && m_rewindsGranted == 0)
        return false;
    if (!m_source->seek(position) || !QIODevice::seek(position))
        return false;
    if (rewind) {
        --m_rewindsGranted;
        m_handedOut = false;
    }
    return true;
}

bool OnePassUpload::reset()
{
    return seek(0);
}

qint64 OnePassUpload::readData(char *data, qint64 maxSize)
{
    if (!m_source)
        return -1;
    const qint64 read = m_source->read(data, maxSize);
    if (read > 0)
        m_handedOut = true;
    return read;
}

qint64 OnePassUpload::writeData(const char *, qint64)
{
    return -1;
}
