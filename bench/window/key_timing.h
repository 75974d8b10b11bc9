#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// A key pressed and released on a widget, as a person types it.
inline void press(QWidget *target, int key, const QString &text = {},
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &up);
}

// Each iteration is timed on its own; the 95th percentile and the worst go with the mean.
inline void reportPercentile(benchmark::State &state, std::vector<double> &milliseconds)
{
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    const size_t at = std::min(milliseconds.size() - 1, milliseconds.size() * 95 / 100);
    state.counters["p95_ms"] = milliseconds[at];
    state.counters["max_ms"] = milliseconds.back();
}
