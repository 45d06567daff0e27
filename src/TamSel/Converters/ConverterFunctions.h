#pragma once

#include <QObject>
#include <QVariant>

// The converters as QML sees them (singleton "Converters" of the TamSel module). QML has no
// converter objects, so a binding calls the function; "unset" and "do nothing" come back as
// undefined, and the view then leaves its property or the view model alone.
class ConverterFunctions : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // "StatusToAddVisibilityConverter"
    Q_INVOKABLE bool statusToAddVisible(const QVariant &status) const;
    // "PrinterStateToViewConverter"
    Q_INVOKABLE bool printerStateToView(const QVariant &status) const;
    // "PrintModeToBoolConverter", both ways.
    Q_INVOKABLE bool printModeToBool(const QVariant &mode, const QVariant &cardMode) const;
    Q_INVOKABLE QVariant printModeFromBool(const QVariant &checked, const QVariant &cardMode) const;
    // "IconConverter": SVG path data, or undefined.
    Q_INVOKABLE QVariant iconPath(const QVariant &icon) const;
};
