#pragma once

#include <QString>

// What the host does; the options set the start values, stdin commands change them.
struct HostOptions {
    QString token = QStringLiteral("abcd");
    bool refuseAll = false;
    bool answerPings = true;
    int sectionSize = 512 * 1024;
    int cutAfterSections = -1;   // drop the link after this many sections of the next push
    int stallAfterSections = -1; // stop sending (link kept) after this many sections of the next push
    int verifyTimeoutMs = 3000;
    QString pushOnHandshake; // a file sent as a small push to every link that has just verified
    QString pushBeforeVerify; // a file sent as a small push, and a text, before the handshake is answered
};
