#pragma once

#include <QSet>
#include <QtGlobal>

namespace Dmtp {

// Which sections of a pushed file have been written. It costs memory for the sections that
// arrived, never for the ones announced, so a host that announces billions of sections
// makes the client allocate nothing.
class SectionTracker {
public:
    // `count` sections in all; those before `resumeFrom` were written by an earlier try.
    SectionTracker(qint32 count = 0, qint32 resumeFrom = 0) : m_count(count), m_resumeFrom(qBound(0, resumeFrom, count)) {}

    qint32 count() const { return m_count; }
    bool isValid(qint32 index) const { return index >= 0 && index < m_count; }
    void markWritten(qint32 index)
    {
        if (isValid(index) && index >= m_resumeFrom)
            m_written.insert(index);
    }
    bool complete() const { return qint64(m_resumeFrom) + m_written.size() == m_count; }

private:
    qint32 m_count;
    qint32 m_resumeFrom;
    QSet<qint32> m_written;
};

} // namespace Dmtp
