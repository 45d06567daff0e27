#pragma once

#include "DialogContext.h"
#include "ViewModelBase.h"

#include <QRandomGenerator>
#include <QTimer>

// Drives the splash window: the progress rises by a random step below 10 every 20 ms, and once
// it passes 100 the view model asks its window to close with the result true.
class SplashViewModel : public ViewModelBase, public DialogContext {
    Q_OBJECT
    Q_PROPERTY(double Progress READ Progress NOTIFY ProgressChanged)

public:
    static constexpr int StepIntervalMs = 20;
    static constexpr double MaxStep = 10.0;

    explicit SplashViewModel(QObject *parent = nullptr);

    double Progress() const { return m_progress; }

    // One timer tick; tells whether the timer goes on. `fraction` is a number in [0, 1).
    bool Step(double fraction);

    Q_INVOKABLE void Close() override;

Q_SIGNALS:
    void ProgressChanged();
    void RequestClose(const QVariant &result);

private:
    QRandomGenerator m_random;
    QTimer m_timer;
    double m_progress = 0.0;
};
