#include "SplashViewModel.h"

SplashViewModel::SplashViewModel(QObject *parent)
    : ViewModelBase(parent), m_random(QRandomGenerator::securelySeeded())
{
    m_timer.setInterval(StepIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!Step(m_random.generateDouble()))
            m_timer.stop();
    });
    m_timer.start();
}

bool SplashViewModel::Step(double fraction)
{
    setField(m_progress, m_progress + fraction * MaxStep, &SplashViewModel::ProgressChanged);
    if (m_progress > 100.0) {
        m_timer.stop();
        Q_EMIT RequestClose(true);
        return false;
    }
    return true;
}

void SplashViewModel::Close()
{
    Q_EMIT RequestClose(false);
}
