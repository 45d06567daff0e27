#include "Converters/ConverterResult.h"
#include "Converters/Converters.h"
#include "Converters/IconNameToPathConverter.h"
#include "Converters/ViewLocator.h"

#include <gtest/gtest.h>

namespace {

TEST(ConvertersTest, PrinterStatusButtons)
{
    struct Case {
        QVariant status;
        bool add, view;
    };
    const Case cases[] = {
        {QVariant(0), true, false},         {QVariant(1), false, true},
        {QVariant(2), false, false},        {QVariant(-1), false, false},
        {QVariant(qint64(0)), true, false}, {QVariant(), false, false},
        {QVariant(QStringLiteral("0")), false, false}, {QVariant(1.0), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PrinterStatusToVisibilityConverter::convert(c.status), QVariant(c.add))
            << c.status.toString().toStdString();
        EXPECT_EQ(PrinterStateToViewConverter::convert(c.status), QVariant(c.view))
            << c.status.toString().toStdString();
    }
    EXPECT_THROW(PrinterStatusToVisibilityConverter::convertBack(true), NotImplementedError);
    EXPECT_THROW(PrinterStateToViewConverter::convertBack(true), NotImplementedError);
}

TEST(ConvertersTest, PrintModeBothWays)
{
    const QVariant direct(QStringLiteral("Direct")), secure(QStringLiteral("Secure"));
    EXPECT_EQ(PrintModeToBoolConverter::convert(direct, direct), QVariant(true));
    EXPECT_EQ(PrintModeToBoolConverter::convert(secure, direct), QVariant(false));
    EXPECT_EQ(PrintModeToBoolConverter::convert(QStringLiteral("direct"), direct), QVariant(false));
    EXPECT_EQ(PrintModeToBoolConverter::convert(QVariant(1), direct), QVariant(false));
    EXPECT_EQ(PrintModeToBoolConverter::convert(direct, QVariant()), QVariant(false));

    EXPECT_EQ(PrintModeToBoolConverter::convertBack(true, secure), secure);
    EXPECT_TRUE(ConverterResult::isDoNothing(PrintModeToBoolConverter::convertBack(false, direct)));
    EXPECT_TRUE(ConverterResult::isDoNothing(PrintModeToBoolConverter::convertBack(true, QVariant(3))));
    EXPECT_TRUE(ConverterResult::isDoNothing(
        PrintModeToBoolConverter::convertBack(QStringLiteral("true"), secure)));
}

TEST(ConvertersTest, IconNames)
{
    const auto &fallbacks = IconNameToPathConverter::fallbackPaths();
    ASSERT_EQ(fallbacks.size(), 7);
    for (const char *name : {"SemiIconPrint", "SemiIconFolderOpen", "SemiIconFile",
                             "SemiIconSetting", "SemiIconUser", "SemiIconCustomerSupport"}) {
        const QVariant drawing = IconNameToPathConverter::convert(QString::fromLatin1(name));
        ASSERT_EQ(drawing.metaType().id(), QMetaType::QString) << name;
        EXPECT_FALSE(fallbacks.contains(drawing.toString())) << name << " is in the dictionary";
    }
    EXPECT_TRUE(fallbacks.contains(IconNameToPathConverter::convert(QStringLiteral("NoSuchIcon")).toString()));
    EXPECT_TRUE(fallbacks.contains(IconNameToPathConverter::convert(QStringLiteral("semiiconprint")).toString()));
    for (int n : {0, 3, 7, 13, 700}) {
        EXPECT_EQ(IconNameToPathConverter::convert(n).toString(), fallbacks.at(n % 7)) << n;
        EXPECT_EQ(IconNameToPathConverter::convert(-n), IconNameToPathConverter::convert(n)) << n;
    }
    EXPECT_TRUE(ConverterResult::isUnset(IconNameToPathConverter::convert(QVariant())));
    EXPECT_TRUE(ConverterResult::isUnset(IconNameToPathConverter::convert(2.5)));
    EXPECT_TRUE(ConverterResult::isUnset(IconNameToPathConverter::convertBack(QStringLiteral("x"))));
}

class SomethingElseViewModel : public QObject {
    Q_OBJECT
};

TEST(ViewLocatorTest, TableAndNotFound)
{
    const std::pair<const char *, const char *> table[] = {
        {"PrintersViewViewModel", "Pages/PrintersView.qml"},
        {"ScanViewViewModel", "Pages/ScanView.qml"},
        {"PendingFileViewViewModel", "Pages/PendingFileView.qml"},
        {"MyDeviceViewViewModel", "Pages/MyDeviceView.qml"},
        {"SettingsViewViewModel", "Pages/SettingsView.qml"},
        {"FeedbackViewViewModel", "Pages/FeedbackView.qml"},
    };
    for (const auto &[model, view] : table)
        EXPECT_EQ(ViewLocator::viewPath(QString::fromLatin1(model)), QString::fromLatin1(view));
    EXPECT_TRUE(ViewLocator::viewPath(QStringLiteral("printersViewViewModel")).isEmpty());
    EXPECT_TRUE(ViewLocator::viewPath(QStringLiteral("MainViewModel")).isEmpty());

    SomethingElseViewModel other;
    EXPECT_TRUE(ViewLocator::viewFor(&other).isEmpty());
    EXPECT_EQ(ViewLocator::notFoundText(&other), QStringLiteral("Not Found: SomethingElse"));
    EXPECT_TRUE(ViewLocator::viewFor(nullptr).isEmpty());
    EXPECT_TRUE(ViewLocator::notFoundText(nullptr).isEmpty());
}

} // namespace

#include "ConvertersTest.moc"
