#pragma once

#include <QQuickItem>
#include <QTest>

namespace tokiro::test {

// Layouts settle over a few frames (the ring gives room to the selection panel when it
// appears, a list lays out its new rows): wait until the item has stayed put, or a click
// lands where it used to be.
inline void waitStill(QQuickItem* item) {
    QRectF last = item->mapRectToScene(item->boundingRect());
    for (int still = 0, polls = 0; still < 3 && polls < 100; ++polls) {
        QTest::qWait(20);
        const QRectF now = item->mapRectToScene(item->boundingRect());
        still = now == last ? still + 1 : 0;
        last = now;
    }
}

} // namespace tokiro::test
