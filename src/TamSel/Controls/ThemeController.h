#pragma once

#include <QColor>
#include <QObject>

// The application's theme variant (singleton "Theme" of the TamSel module): follow the system,
// light or dark. Following the system tracks the palette the platform hands Qt, so switching
// the system between light and dark changes the theme while the client runs.
class ThemeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(Variant variant READ variant WRITE setVariant NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor hover READ hover NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor grey READ grey NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)

public:
    enum class Variant { System, Light, Dark };
    Q_ENUM(Variant)

    explicit ThemeController(QObject *parent = nullptr);

    Variant variant() const { return m_variant; }
    void setVariant(Variant variant);
    // System → light → dark → system.
    Q_INVOKABLE void cycle();

    bool isDark() const;
    // Tests and platforms without a palette of their own set the system's state directly.
    void setSystemDark(bool dark);

    QColor background() const;
    QColor surface() const;
    QColor foreground() const;
    QColor secondaryText() const;
    QColor border() const;
    QColor hover() const;
    QColor primary() const;
    QColor grey() const;
    QColor danger() const;
    QColor success() const;
    QColor warning() const;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool paletteIsDark();

    Variant m_variant = Variant::System;
    bool m_systemDark = false;
};
