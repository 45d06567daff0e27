#pragma once

#include "Command.h"
#include "ViewModelBase.h"

#include <QList>
#include <QString>

// One entry of the navigation menu. Its values are set once when the menu is built.
class MenuItemViewModel : public ViewModelBase {
    Q_OBJECT
    Q_PROPERTY(QString MenuHeader READ MenuHeader CONSTANT)
    Q_PROPERTY(QString MenuIconName READ MenuIconName CONSTANT)
    Q_PROPERTY(QString Key READ Key CONSTANT)
    // An empty text means "no tag".
    Q_PROPERTY(QString Status READ Status CONSTANT)
    Q_PROPERTY(bool IsSeparator READ IsSeparator CONSTANT)
    Q_PROPERTY(QList<QObject *> Children READ Children CONSTANT)
    Q_PROPERTY(Command *ActivateCommand READ ActivateCommand CONSTANT)

public:
    MenuItemViewModel(QString header, QString key, QString iconName, QString status = {},
                      QObject *parent = nullptr);

    QString MenuHeader() const { return m_header; }
    QString MenuIconName() const { return m_iconName; }
    QString Key() const { return m_key; }
    QString Status() const { return m_status; }
    bool IsSeparator() const { return m_isSeparator; }
    QList<QObject *> Children() const { return {}; }
    Command *ActivateCommand() const { return m_activate; }

    // Sends the key on "MenuClick"; what that does is the main view model's business.
    void Activate();

private:
    QString m_header;
    QString m_iconName;
    QString m_key;
    QString m_status;
    bool m_isSeparator = false;
    Command *m_activate;
};

// The five pages of the main window and the entry the user selected last.
class MenuViewModel : public ViewModelBase {
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> MenuItems READ menuItemObjects CONSTANT)
    Q_PROPERTY(QObject *SelectedMenuItem READ SelectedMenuItem WRITE setSelectedMenuItem NOTIFY
                   SelectedMenuItemChanged)

public:
    explicit MenuViewModel(QObject *parent = nullptr);

    const QList<MenuItemViewModel *> &MenuItems() const { return m_items; }
    QObject *SelectedMenuItem() const { return m_selected; }
    void setSelectedMenuItem(QObject *item);

Q_SIGNALS:
    void SelectedMenuItemChanged();

private:
    QList<QObject *> menuItemObjects() const { return {m_items.begin(), m_items.end()}; }

    QList<MenuItemViewModel *> m_items;
    QObject *m_selected = nullptr;
};
