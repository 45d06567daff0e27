#pragma once

#include <QObject>
#include <QVariant>

// The contract between an overlay or splash window and its view model: the view model asks to
// close with a result (a truth value, or nothing), and the window ends with that result.
class DialogContext {
public:
    virtual ~DialogContext() = default;
    virtual void Close() = 0;
    // Implementations declare the signal `RequestClose(const QVariant &result)`.
};
