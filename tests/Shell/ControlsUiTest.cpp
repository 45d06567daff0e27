#include "App.h"
#include "CapturedLog.h"
#include "ApplicationExtensions.h"
#include "Controls/DataGridModel.h"
#include "Controls/NotificationHostModel.h"
#include "Controls/QmlTypes.h"
#include "QuickItems.h"
#include "TestSupport.h"
#include "Views/ApplicationFonts.h"
#include "Views/QtTranslations.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QImage>
#include <QTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using QuickItems::findAll;
using QuickItems::findOne;

class ControlsUiTest : public ::testing::Test {
protected:
    void SetUp() override { QmlTypes::prepareEngine(engine); }

    std::unique_ptr<QQuickWindow> load(const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Test.qml")));
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        EXPECT_NE(window, nullptr) << component.errorString().toStdString();
        if (window) {
            window->show();
            TestSupport::runUntil([&] { return window->isExposed(); });
        }
        return window;
    }

    QQmlEngine engine;
};

TEST_F(ControlsUiTest, EveryControlOfTheModuleLoads)
{
    const QStringList files = QDir(QStringLiteral(":/TamSel/Controls")).entryList({QStringLiteral("*.qml")});
    ASSERT_GE(files.size(), 12);
    for (const QString &file : files) {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/TamSel/Controls/") + file));
        EXPECT_FALSE(component.isError()) << file.toStdString() << ": "
                                          << component.errorString().toStdString();
    }
}

TEST_F(ControlsUiTest, DataGridShowsSortsAndMovesColumns)
{
    auto window = load(R"(
        import QtQuick
        import TamSel
        Window {
            width: 500; height: 300
            property alias grid: grid
            DataGrid {
                id: grid
                objectName: "grid"
                anchors.fill: parent
                accessibleName: "待取件列表"
                columns: [ { title: "文档", property: "document" }, { title: "序号", property: "id" } ]
                rows: [ { document: "b.pdf", id: 2 }, { document: "a.pdf", id: 10 } ]
            }
        }
    )");
    ASSERT_NE(window, nullptr);
    auto *model = window->property("grid").value<QQuickItem *>()->property("model").value<DataGridModel *>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->rowCount(), 2);
    model->toggleSort(0);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("a.pdf"));
    model->moveColumn(1, 0);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("序号"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !findAll(window->contentItem(), QStringLiteral("dataGridHeader")).isEmpty(); }));
}

// Texts from outside (a print host's message, a file name from the service) may hold markup;
// shown as rich text, an <img> would make the client fetch whatever address it names.
TEST_F(ControlsUiTest, OutsideTextsAreShownAsPlainText)
{
    const QString markup = QStringLiteral("<img src='http://127.0.0.1:1/x.png'><b>hello</b>");
    auto window = load(R"(
        import QtQuick
        import TamSel
        Window {
            width: 700; height: 400
            property alias notifications: notifications
            property alias grid: grid
            property alias reference: reference
            NotificationHost { id: notifications }
            DataGrid {
                id: grid
                width: 400; height: 200; y: 200
                columns: [ { title: "文档", property: "document" } ]
            }
            Text { id: reference; visible: false; textFormat: Text.PlainText }
        }
    )");
    ASSERT_NE(window, nullptr);
    window->property("reference").value<QQuickItem *>()->setProperty("text", markup);
    window->property("grid").value<QQuickItem *>()->setProperty("rows", QVariantList{QVariantMap{{"document", markup}}});
    auto *model = window->property("notifications").value<QQuickItem *>()->property("model").value<NotificationHostModel *>();
    ASSERT_NE(model, nullptr);
    model->Show(markup, markup, NoticeKind::Information);

    const auto textsShowing = [&] {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->inherits("QQuickText") && item->isVisible() && item->property("text").toString() == markup)
                found << item;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return found;
    };
    ASSERT_TRUE(TestSupport::runUntil([&] { return textsShowing().size() == 3; })); // card title and text, grid cell
    QQuickItem *reference = window->property("reference").value<QQuickItem *>();
    for (QQuickItem *text : textsShowing()) {
        EXPECT_EQ(text->property("textFormat").toInt(), 0) << "Text.PlainText";
        // Plain text shows the tags themselves; rich text would show a picture and one word.
        reference->setProperty("font", text->property("font"));
        EXPECT_NEAR(text->implicitWidth(), reference->implicitWidth(), 2.0); // a wrapping text rounds up
    }
}

TEST(AssetsTest, TheIconsDecode)
{
    for (const char *asset : {"tray.png", "tamsel.ico", "avalonia-logo.ico"}) {
        const QImage image(QStringLiteral(":/TamSel/Assets/") + QString::fromLatin1(asset));
        EXPECT_FALSE(image.isNull()) << asset;
        EXPECT_GE(image.width(), 16) << asset;
    }
}

TEST(AppLifetimeTest, ExitEndsTheEventLoopWithCodeZeroAfterTheShutdownLog)
{
    CapturedLog log;
    App app;
    app.SubscribeToLifetime();
    QTimer::singleShot(0, &app, &App::NativeMenuExit_Click);
    const int code = QCoreApplication::exec();
    EXPECT_EQ(code, 0);
    const std::string text = log.text();
    const auto started = text.find("Application starting up");
    const auto ending = text.find("Application is shutting down");
    ASSERT_NE(started, std::string::npos) << text;
    ASSERT_NE(ending, std::string::npos) << text;
    EXPECT_LT(started, ending);
}

TEST(TrayTest, OpenShowsTheHiddenMainWindowAndRestoresAMinimisedOne)
{
    App app;
    QWindow window;
    window.resize(200, 100);
    ApplicationExtensions::setMainWindow(&window);
    EXPECT_EQ(ApplicationExtensions::GetTopLevel(QCoreApplication::instance()), &window);
    EXPECT_EQ(ApplicationExtensions::GetTopLevel(nullptr), nullptr);

    app.NativeMenuItem_Click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowStates(), Qt::WindowNoState);

    window.showMinimized();
    app.NativeMenuItem_Click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowStates(), Qt::WindowNoState);

    ApplicationExtensions::setMainWindow(nullptr);
    app.NativeMenuItem_Click(); // nothing to show: nothing happens
}

TEST(ApplicationLookTest, InterIsBuiltInAndQtsOwnDialogsSpeakChinese)
{
    EXPECT_TRUE(ApplicationFonts::registerBuiltIn().contains(QStringLiteral("Inter")));

    ASSERT_TRUE(QtTranslations::install(*qApp));
    QFileDialog dialog(nullptr, QString(), QDir::tempPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    QStringList texts;
    for (QPushButton *button : dialog.findChild<QDialogButtonBox *>()->findChildren<QPushButton *>())
        texts << button->text().remove(QLatin1Char('&'));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &text) { return text.startsWith(QStringLiteral("打开")); }))
        << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("取消"))) << texts.join(u'|').toStdString();
}

} // namespace
