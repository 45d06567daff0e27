#include "MenuViewModel.h"

#include "MessageBus.h"

MenuItemViewModel::MenuItemViewModel(QString header, QString key, QString iconName,
                                     QString status, QObject *parent)
    : ViewModelBase(parent), m_header(std::move(header)), m_iconName(std::move(iconName)),
      m_key(std::move(key)), m_status(std::move(status)),
      m_activate(new Command([this](const QVariant &) { Activate(); }, {}, this))
{
}

void MenuItemViewModel::Activate()
{
    if (m_isSeparator || m_key.isEmpty())
        return;
    MessageBus::instance().send(QStringLiteral("MenuClick"), m_key);
}

MenuViewModel::MenuViewModel(QObject *parent) : ViewModelBase(parent)
{
    m_items = {
        new MenuItemViewModel(QStringLiteral("打印机"), QStringLiteral("Printers"),
                              QStringLiteral("SemiIconPrint"), {}, this),
        new MenuItemViewModel(QStringLiteral("扫描文件"), QStringLiteral("Scanner"),
                              QStringLiteral("SemiIconFolderOpen"), QStringLiteral("📑"), this),
        new MenuItemViewModel(QStringLiteral("待取件"), QStringLiteral("Files"),
                              QStringLiteral("SemiIconFile"), {}, this),
        new MenuItemViewModel(QStringLiteral("设置"), QStringLiteral("Settings"),
                              QStringLiteral("SemiIconSetting"), {}, this),
        new MenuItemViewModel(QStringLiteral("我的"), QStringLiteral("MyDevices"),
                              QStringLiteral("SemiIconUser"), {}, this),
    };
}

void MenuViewModel::setSelectedMenuItem(QObject *item)
{
    setField(m_selected, item, &MenuViewModel::SelectedMenuItemChanged);
}
