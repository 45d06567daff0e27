/*
 * Forwards calls from QML to the static converters and turns their QVariant answers into something
 * a binding can use. Yes-or-no answers become bool, while answers that may be special pass through
 * forQml first.
 */
#include "ConverterFunctions.h"

#include "ConverterResult.h"
#include "Converters.h"
#include "IconNameToPathConverter.h"

namespace {

QVariant forQml(const QVariant &value)
{
    // An invalid QVariant arrives in QML as undefined. Without this step the binding would be
    // handed the ConverterResult object itself.
    if (ConverterResult::isUnset(value) || ConverterResult::isDoNothing(value))
        return {};
    return value;
}

} // namespace

bool ConverterFunctions::statusToAddVisible(const QVariant &status) const
{
    return PrinterStatusToVisibilityConverter::convert(status).toBool();
}

bool ConverterFunctions::printerStateToView(const QVariant &status) const
{
    return PrinterStateToViewConverter::convert(status).toBool();
}

bool ConverterFunctions::printModeToBool(const QVariant &mode, const QVariant &cardMode) const
{
    return PrintModeToBoolConverter::convert(mode, cardMode).toBool();
}

QVariant ConverterFunctions::printModeFromBool(const QVariant &checked, const QVariant &cardMode) const
{
    return forQml(PrintModeToBoolConverter::convertBack(checked, cardMode));
}

QVariant ConverterFunctions::iconPath(const QVariant &icon) const
{
    return forQml(IconNameToPathConverter::convert(icon));
}
