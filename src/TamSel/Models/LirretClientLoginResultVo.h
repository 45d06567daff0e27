#pragma once

#include "PrinterItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The signed-in user, as every sign-in operation answers it.
struct LirretClientLoginResultVo {
    qint64 userId = 0;
    QString token;
    QString name;
    QString dept;
    QString companyName;
    QString printerIP;
    QString printerName;
    std::optional<QStringList> items;
    QString warn;
    std::optional<QList<PrinterItem>> printers;
    std::optional<bool> resetPwd;
    std::optional<qint32> printMode;

    bool operator==(const LirretClientLoginResultVo &) const = default;
};
