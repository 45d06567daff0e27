#pragma once

#include "Dialogs/SignInEnvironment.h"
#include "ToastManager.h"

#include <QStringList>

#include <optional>
#include <stdexcept>

struct FakeToasts : ToastManager {
    void Show(const QString &text, NoticeKind kind, bool) override
    {
        texts << text;
        allInformation = allInformation && kind == NoticeKind::Information;
    }
    QStringList texts;
    bool allInformation = true;
};

struct FakeClipboard : ClipboardReader {
    QCoro::Task<std::optional<QString>> ReadText() override
    {
        ++reads;
        if (failing)
            throw std::runtime_error("clipboard busy");
        co_return text;
    }
    std::optional<QString> text;
    bool failing = false;
    int reads = 0;
};

struct FakeBrowser : BrowserOpener {
    bool Open(const QUrl &address) override
    {
        opened << address;
        return works;
    }
    QList<QUrl> opened;
    bool works = true;
};
