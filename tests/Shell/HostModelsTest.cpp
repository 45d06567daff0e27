#include "Controls/DataGridModel.h"
#include "Controls/NotificationHostModel.h"
#include "Controls/OverlayDialogHostModel.h"
#include "Controls/ToastHostModel.h"
#include "ShellFakes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

QStringList contents(const NotificationHostModel &host)
{
    QStringList result;
    for (QObject *card : host.cards())
        result << static_cast<NotificationCard *>(card)->content;
    return result;
}

TEST(NotificationHostModelTest, KeepsTheNewestThreeAndClosesEachAfterItsTime)
{
    NotificationHostModel host;
    host.Show({}, QStringLiteral("a"), NoticeKind::Information, 60000);
    host.Show({}, QStringLiteral("b"), NoticeKind::Error, 30);
    host.Show({}, QStringLiteral("c"), NoticeKind::Information, 60000);
    host.Show({}, QStringLiteral("d"), NoticeKind::Warning, 60000);
    EXPECT_EQ(contents(host), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_EQ(static_cast<NotificationCard *>(host.cards().at(0))->kindName(), QStringLiteral("Error"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return host.cards().size() == 2; }));
    EXPECT_EQ(contents(host), (QStringList{QStringLiteral("c"), QStringLiteral("d")}));
    host.close(host.cards().at(0));
    EXPECT_EQ(contents(host), QStringList{QStringLiteral("d")});
}

TEST(ToastHostModelTest, AtMostThreeAndGoneAfterThreeSeconds)
{
    ToastHostModel host;
    for (int i = 0; i < 4; ++i)
        host.Show(QString::number(i), NoticeKind::Success, i == 3);
    ASSERT_EQ(host.toasts().size(), 3);
    EXPECT_EQ(static_cast<ToastItem *>(host.toasts().at(0))->text, QStringLiteral("1"));
    EXPECT_TRUE(static_cast<ToastItem *>(host.toasts().at(2))->light);
    ASSERT_TRUE(TestSupport::runUntil([&] { return host.toasts().isEmpty(); }));
}

TEST(OverlayDialogHostModelTest, HandsBackTheResultAndRefusesWhatCannotClose)
{
    OverlayDialogHostModel host;
    QPointer<FakeDialogViewModel> dialog = new FakeDialogViewModel;
    QCoro::Task<QVariant> shown = host.ShowDialog(dialog, {.title = QStringLiteral("t")});
    ASSERT_TRUE(host.isModal());
    EXPECT_EQ(static_cast<OverlayDialog *>(host.dialogs().at(0))->viewModel, dialog.data());
    dialog->finish(QStringLiteral("done"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return shown.isReady(); }));
    EXPECT_FALSE(host.isModal());
    EXPECT_EQ(QCoro::waitFor(std::move(shown)), QVariant(QStringLiteral("done")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the host deletes the view model after closing";

    QCoro::Task<QVariant> refused = host.ShowDialog(new QObject, {});
    ASSERT_TRUE(refused.isReady());
    EXPECT_FALSE(host.isModal());
}

TEST(OverlayDialogHostModelTest, AHostThatGoesEndsItsOpenDialogsWithoutResult)
{
    auto host = std::make_unique<OverlayDialogHostModel>();
    QCoro::Task<QVariant> shown = host->ShowDialog(new FakeDialogViewModel, {});
    host.reset();
    ASSERT_TRUE(TestSupport::runUntil([&] { return shown.isReady(); }));
    EXPECT_FALSE(QCoro::waitFor(std::move(shown)).isValid());
}

QStringList column(const DataGridModel &model, int c)
{
    QStringList result;
    for (int r = 0; r < model.rowCount(); ++r)
        result << model.data(model.index(r, c)).toString();
    return result;
}

TEST(DataGridModelTest, SortsStablyBothWaysAndMovesColumns)
{
    DataGridModel model;
    model.setColumns({QVariantMap{{QStringLiteral("title"), QStringLiteral("名称")},
                                  {QStringLiteral("property"), QStringLiteral("name")}},
                      QVariantMap{{QStringLiteral("title"), QStringLiteral("数量")},
                                  {QStringLiteral("property"), QStringLiteral("count")}}});
    auto row = [](const char *name, int count) {
        return QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)},
                           {QStringLiteral("count"), count}};
    };
    model.setRows({row("b", 2), row("a", 10), row("c", 2)});
    EXPECT_EQ(column(model, 0), (QStringList{"b", "a", "c"}));

    model.toggleSort(1);
    EXPECT_EQ(column(model, 1), (QStringList{"2", "2", "10"})) << "numbers, not text";
    EXPECT_EQ(column(model, 0), (QStringList{"b", "c", "a"})) << "equal rows keep their order";
    model.toggleSort(1);
    EXPECT_EQ(column(model, 0), (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(model.sortAscending());

    model.moveColumn(1, 0);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("数量")));
    EXPECT_EQ(model.sortColumn(), 0) << "the sort follows its column";
    EXPECT_EQ(column(model, 1), (QStringList{"a", "b", "c"}));
}

} // namespace
