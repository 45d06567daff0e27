#pragma once

#include <QMetaType>
#include <QVariant>

// The two special answers a converter can give besides a value: "unset" (the target keeps its
// default, as if the binding had no value) and "do nothing" (the source stays unchanged).
struct ConverterResult {
    enum Kind { Unset, DoNothing };
    Kind kind = Unset;

    static QVariant unset() { return make(Unset); }
    static QVariant doNothing() { return make(DoNothing); }
    static bool isUnset(const QVariant &value) { return is(value, Unset); }
    static bool isDoNothing(const QVariant &value) { return is(value, DoNothing); }

private:
    static QVariant make(Kind kind);
    static bool is(const QVariant &value, Kind kind);
};
Q_DECLARE_METATYPE(ConverterResult)

inline QVariant ConverterResult::make(Kind kind)
{
    return QVariant::fromValue(ConverterResult{kind});
}

inline bool ConverterResult::is(const QVariant &value, Kind kind)
{
    return value.metaType() == QMetaType::fromType<ConverterResult>() &&
           value.value<ConverterResult>().kind == kind;
}

// True for the integer types a status can arrive as.
bool isIntegerValue(const QVariant &value);
