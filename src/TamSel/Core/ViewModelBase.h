#pragma once

#include <QObject>

// Base of the view models: properties raise their change notification only when the value
// really changes.
class ViewModelBase : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    // Assigns `value` to `field` and emits `changed` when they differ; tells whether it did.
    template<typename T, typename Owner>
    bool setField(T &field, T value, void (Owner::*changed)())
    {
        if (field == value)
            return false;
        field = std::move(value);
        Q_EMIT(static_cast<Owner *>(this)->*changed)();
        return true;
    }
};
