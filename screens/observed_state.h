#pragma once

#include <QObject>
#include <QPointer>

// Points `slot` at `source` and relays the source's change announcements as `observer`'s own, so
// that a screen re-renders after every change of a shared state object it observes. False when
// `slot` already held `source`.
template<class Source, class Observer>
bool observeState(QPointer<Source> &slot, Source *source, Observer *observer,
                  void (Observer::*changed)()) {
    if (slot == source)
        return false;
    if (slot)
        QObject::disconnect(slot, nullptr, observer, nullptr);
    slot = source;
    if (slot)
        QObject::connect(slot, &Source::changed, observer, changed);
    return true;
}
