/*
 * Checks that PrinterItem builds its share path at construction and that Printers() hands out
 * independent values.
 */
#include "Models/PrinterItem.h"

#include <gtest/gtest.h>

TEST(PrinterItem, SharePathIsFormedOnceFromAddressAndName)
{
    PrinterItem item(QStringLiteral("Ricoh MP C4504 PCL 6"), QStringLiteral("192.168.1.2"), 1);
    EXPECT_EQ(item.NameAndIP, QStringLiteral("\\\\192.168.1.2\\Ricoh MP C4504 PCL 6"));
    // Changing the address later leaves the path as it was built.
    item.printerIP = QStringLiteral("10.0.0.1");
    EXPECT_EQ(item.NameAndIP, QStringLiteral("\\\\192.168.1.2\\Ricoh MP C4504 PCL 6"));
    // Empty parts still leave the separators, two backslashes in front and one between; a
    // default-constructed item has no path.
    EXPECT_EQ(PrinterItem(QString(), QString(), 0).NameAndIP, QStringLiteral("\\\\\\"));
    EXPECT_TRUE(PrinterItem().NameAndIP.isEmpty());
}

TEST(PrinterItem, SampleListIsNewOnEveryRead)
{
    auto first = PrinterItem::Printers();
    const auto second = PrinterItem::Printers();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[1].Status, 1);
    EXPECT_EQ(first[2].printerIP, QStringLiteral("192.168.1.3"));
    first[0].printerName = QStringLiteral("changed");
    EXPECT_NE(first[0], PrinterItem::Printers()[0]);
}
