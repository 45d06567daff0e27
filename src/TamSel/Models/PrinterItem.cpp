#include "PrinterItem.h"

QList<PrinterItem> PrinterItem::Printers()
{
    const QString model = QStringLiteral("Ricoh MP C4504 PCL 6");
    return {
        PrinterItem(model, QStringLiteral("192.168.1.1"), 0),
        PrinterItem(model, QStringLiteral("192.168.1.2"), 1),
        PrinterItem(model, QStringLiteral("192.168.1.3"), 0),
    };
}
