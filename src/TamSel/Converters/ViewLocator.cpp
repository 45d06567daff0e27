/*
 * Maps a view model's class name to the QML file that shows it, and supplies a text to show when
 * there is none. The name comes from the object's meta-object, so a class without Q_OBJECT is
 * looked up under its nearest base that has it.
 */
#include "ViewLocator.h"

#include <QHash>
#include <QMetaObject>

namespace {

// Keys are compared with className() as it stands, so a view model declared in a namespace needs
// its qualified name here.
const QHash<QString, QString> &views()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("PrintersViewViewModel"), QStringLiteral("Pages/PrintersView.qml")},
        {QStringLiteral("ScanViewViewModel"), QStringLiteral("Pages/ScanView.qml")},
        {QStringLiteral("PendingFileViewViewModel"), QStringLiteral("Pages/PendingFileView.qml")},
        {QStringLiteral("MyDeviceViewViewModel"), QStringLiteral("Pages/MyDeviceView.qml")},
        {QStringLiteral("SettingsViewViewModel"), QStringLiteral("Pages/SettingsView.qml")},
        {QStringLiteral("FeedbackViewViewModel"), QStringLiteral("Pages/FeedbackView.qml")},
        // The overlay dialog host asks for the two sign-in dialogs as well.
        {QStringLiteral("CustomDemoDialogViewModel"), QStringLiteral("Dialogs/CustomDemoDialog.qml")},
        {QStringLiteral("ModifyPasswordDialogViewModel"),
         QStringLiteral("Dialogs/ModifyPasswordDialog.qml")},
    };
    return table;
}

QString shortName(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype scope = name.lastIndexOf(QStringLiteral("::"));
    // Skips the two colons: "A::ScanViewViewModel" has them at index 1, so the name starts at 3.
    return scope >= 0 ? name.mid(scope + 2) : name;
}

} // namespace

QString ViewLocator::viewPath(const QString &className)
{
    return views().value(className);
}

QUrl ViewLocator::viewFor(const QObject *viewModel)
{
    if (!viewModel)
        return {};
    const QString path = viewPath(QString::fromLatin1(viewModel->metaObject()->className()));
    // An unknown name gives an empty path. It is tested before the prefix is added, or the result
    // would be a non-empty address that names no file.
    return path.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc:/TamSel/") + path);
}

QString ViewLocator::notFoundText(const QObject *viewModel)
{
    if (!viewModel)
        return {};
    // Removes each occurrence of the word: "ScanViewViewModel" leaves "ScanView".
    return QStringLiteral("Not Found: ") + shortName(viewModel).remove(QStringLiteral("ViewModel"));
}
