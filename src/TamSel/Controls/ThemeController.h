#pragma once

#include <QColor>
#include <QObject>
#include <QVariantMap>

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
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor fill READ fill NOTIFY changed)
    Q_PROPERTY(QColor fillHover READ fillHover NOTIFY changed)
    Q_PROPERTY(QColor fillPressed READ fillPressed NOTIFY changed)
    Q_PROPERTY(QColor placeholderText READ placeholderText NOTIFY changed)
    Q_PROPERTY(QColor disabledText READ disabledText NOTIFY changed)
    Q_PROPERTY(QColor onSolid READ onSolid CONSTANT)
    Q_PROPERTY(QVariantMap cardBrushes READ cardBrushes NOTIFY changed)
    Q_PROPERTY(int fontSize READ fontSize CONSTANT)
    Q_PROPERTY(int smallFontSize READ smallFontSize CONSTANT)
    Q_PROPERTY(int radius READ radius CONSTANT)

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
    QColor secondary() const;
    QColor tertiary() const;
    // The background of an input or a plain button, and how it answers the pointer.
    QColor fill() const;
    QColor fillHover() const;
    QColor fillPressed() const;
    QColor placeholderText() const;
    QColor disabledText() const;
    QColor onSolid() const { return Qt::white; }
    // The fill of a solid button of the colour class `kind` ("Primary", "Secondary", "Tertiary",
    // "Danger", "Warning", "Success"); dark enough that its white text stays readable.
    Q_INVOKABLE QColor solid(const QString &kind) const;
    // The main window's theme resources that the settings page's print-mode cards look up.
    QVariantMap cardBrushes() const;
    int fontSize() const { return 14; }
    int smallFontSize() const { return 12; }
    int radius() const { return 3; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static bool paletteIsDark();

    Variant m_variant = Variant::System;
    bool m_systemDark = false;
};
