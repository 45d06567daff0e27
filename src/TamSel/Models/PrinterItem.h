#pragma once

#include <QList>
#include <QString>

// One printer of the signed-in user, with the path under which Windows reaches its share.
struct PrinterItem {
    QString printerName;
    QString printerIP;
    qint32 Status = 0;
    QString NameAndIP;

    PrinterItem() = default;
    // The share path is formed once, here; later edits of name or address leave it as it was.
    PrinterItem(QString name, QString ip, qint32 status)
        : printerName(std::move(name)), printerIP(std::move(ip)), Status(status),
          NameAndIP(QStringLiteral("\\\\") + printerIP + QLatin1Char('\\') + printerName)
    {
    }

    // Sample items shown when the signed-in user has no printers; a new list on every call.
    static QList<PrinterItem> Printers();

    bool operator==(const PrinterItem &) const = default;
};
