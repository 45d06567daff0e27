#pragma once

#include <QVariant>

#include <stdexcept>

// Value converters between view-model values and what the views need. Convert-back of the two
// printer converters is not supported: their bindings are one-way.

struct PrinterStatusToVisibilityConverter {
    // True exactly for status 0: the printer is not added yet, so the add button shows.
    static QVariant convert(const QVariant &value);
    static QVariant convertBack(const QVariant &value);
};

struct PrinterStateToViewConverter {
    // True exactly for status 1: the view button shows.
    static QVariant convert(const QVariant &value);
    static QVariant convertBack(const QVariant &value);
};

struct PrintModeToBoolConverter {
    // `parameter` is the radio card's mode, "Direct" or "Secure".
    static QVariant convert(const QVariant &value, const QVariant &parameter);
    // A checked card gives its mode; unchecking gives "do nothing".
    static QVariant convertBack(const QVariant &value, const QVariant &parameter);
};

class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
