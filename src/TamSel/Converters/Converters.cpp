/*
 * Decides from a status number or a mode text whether a view element is on, and turns a checked
 * radio card back into its mode. Both status converters rest on statusIs, which in turn rests on
 * isIntegerValue. Values of an unexpected type give false or "do nothing" and never throw.
 */
#include "Converters.h"

#include "ConverterResult.h"

bool isIntegerValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

namespace {

QVariant statusIs(const QVariant &value, qlonglong status)
{
    // The type test comes first because toLongLong would also convert true, 1.0 or the text "1".
    // With it, those give false even for status 1, and so does an invalid value.
    return isIntegerValue(value) && value.toLongLong() == status;
}

} // namespace

QVariant PrinterStatusToVisibilityConverter::convert(const QVariant &value)
{
    return statusIs(value, 0);
}

QVariant PrinterStatusToVisibilityConverter::convertBack(const QVariant &)
{
    throw NotImplementedError("PrinterStatusToVisibilityConverter converts one way only");
}

QVariant PrinterStateToViewConverter::convert(const QVariant &value)
{
    return statusIs(value, 1);
}

QVariant PrinterStateToViewConverter::convertBack(const QVariant &)
{
    throw NotImplementedError("PrinterStateToViewConverter converts one way only");
}

QVariant PrintModeToBoolConverter::convert(const QVariant &value, const QVariant &parameter)
{
    if (value.metaType().id() != QMetaType::QString ||
        parameter.metaType().id() != QMetaType::QString)
        return false;
    return value.toString() == parameter.toString();
}

QVariant PrintModeToBoolConverter::convertBack(const QVariant &value, const QVariant &parameter)
{
    // Changing from "Direct" to "Secure" unchecks one card and checks another. Only the checked
    // one returns its mode, so the unchecked one cannot overwrite it, whichever reports first.
    if (value.metaType().id() == QMetaType::Bool && value.toBool() &&
        parameter.metaType().id() == QMetaType::QString)
        return parameter.toString();
    return ConverterResult::doNothing();
}
