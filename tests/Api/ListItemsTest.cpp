// The list rows' commands: they publish their id on the message bus and do nothing else, also
// when called the way a QML row calls a gadget's method.
#include "MessageBus.h"
#include "Models/MyDeviceItem.h"
#include "Models/PendingFile.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

namespace {

// Runs the action while subscribed to the contract and returns the payload. The count is read
// straight after the press, so the message must be delivered synchronously, and exactly once.
QVariant published(const QString &contract, const std::function<void()> &press)
{
    QVariant payload;
    int count = 0;
    auto subscription = MessageBus::instance().subscribe(contract, [&](const QVariant &p) {
        payload = p;
        ++count;
    });
    press();
    EXPECT_EQ(count, 1);
    return payload;
}

// Calls the method by its signature through the meta-object. The text needs the parentheses, as in
// "CancelJob()"; an unknown signature gives index -1 and an invalid method, which the first ASSERT
// reports.
template<typename Gadget>
void invokeAsQmlWould(Gadget &item, const char *method)
{
    const QMetaObject &meta = Gadget::staticMetaObject;
    const QMetaMethod m = meta.method(meta.indexOfMethod(method));
    ASSERT_TRUE(m.isValid());
    ASSERT_TRUE(m.invokeOnGadget(&item));
}

} // namespace

TEST(ListItems, PendingFileCancelPublishesItsId)
{
    PendingFile job;
    job.Id = 42;
    const QVariant payload = published(QStringLiteral("CancelJob"), [&] { job.CancelJob(); });
    // The type is checked apart from the value because toLongLong would also convert an int or a
    // text.
    EXPECT_EQ(payload.metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(payload.toLongLong(), 42);

    // 2^53 + 1 would come back as 9007199254740992 if the id passed through a double on its way.
    job.Id = 9007199254740993LL;
    EXPECT_EQ(published(QStringLiteral("CancelJob"), [&] { invokeAsQmlWould(job, "CancelJob()"); }).toLongLong(),
              9007199254740993LL);
}

TEST(ListItems, DeviceCancelPublishesItsClientId)
{
    MyDeviceItem device;
    device.clientId = 5002;
    const QVariant payload = published(QStringLiteral("CancelComputer"), [&] { invokeAsQmlWould(device, "CancelComputer()"); });
    EXPECT_EQ(payload.metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(payload.toLongLong(), 5002);
}

TEST(ListItems, RowsExposeTheirFieldsAsProperties)
{
    PendingFile job;
    job.document = QStringLiteral("报告.pdf");
    const QMetaObject &meta = PendingFile::staticMetaObject;
    EXPECT_EQ(meta.property(meta.indexOfProperty("document")).readOnGadget(&job).toString(), QStringLiteral("报告.pdf"));
    // A name that is not exposed as a property gives index -1.
    for (const char *name : {"Id", "JobId", "SubmitTime"})
        EXPECT_GE(meta.indexOfProperty(name), 0) << name;
}
