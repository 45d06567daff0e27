#include "Controls/QmlTypes.h"
#include "OffscreenByDefault.h"
#include "Views/ComponentWarmUp.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

namespace {

QUrl moduleFile(const QString &path)
{
    return QUrl(QStringLiteral("qrc:/TamSel/") + path);
}

// The windows are made with a synchronous component right after (or even before) the
// compilation started ahead has finished: it must never find the file still loading.
TEST(ComponentWarmUpUiTest, AFileStillCompilingIsReadyForASynchronousComponent)
{
    QQmlEngine engine;
    QmlTypes::prepareEngine(engine);
    ComponentWarmUp warmUp(engine);
    const QStringList files = {QStringLiteral("Views/MainWindow.qml"),
                               QStringLiteral("Dialogs/CustomDemoDialog.qml")};
    warmUp.compile(files);
    warmUp.compile(files); // started once only

    for (const QString &file : files) {
        QQmlComponent component(&engine, moduleFile(file));
        EXPECT_TRUE(component.isReady()) << file.toStdString() << ": "
                                         << component.errorString().toStdString();
    }
}

TEST(ComponentWarmUpUiTest, InstantiatingOnceLeavesTheTypeReadyAndSkipsWhatCannotBeMade)
{
    QQmlEngine engine;
    QmlTypes::prepareEngine(engine);
    ComponentWarmUp warmUp(engine);
    warmUp.instantiateOnce(QStringLiteral("Views/ModalBlur.qml"));
    warmUp.instantiateOnce(QStringLiteral("Views/ModalBlur.qml"));
    warmUp.instantiateOnce(QStringLiteral("Views/NoSuchFile.qml"));

    QQmlComponent blur(&engine, moduleFile(QStringLiteral("Views/ModalBlur.qml")));
    ASSERT_TRUE(blur.isReady()) << blur.errorString().toStdString();
    std::unique_ptr<QObject> made(blur.create());
    EXPECT_NE(made, nullptr);
}

} // namespace
