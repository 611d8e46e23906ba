#pragma once

#include <QQuickItem>
#include <QTest>

namespace tokiro::test {

// The items below `root` whose objectName `match` accepts, reached through the visual tree:
// what a Loader or a list creates is not necessarily a QObject child of the item it shows in.
template <typename Match> void collectItems(QQuickItem* root, const Match& match, QList<QQuickItem*>& out) {
    for (QQuickItem* child : root->childItems()) {
        if (match(child)) out.append(child);
        collectItems(child, match, out);
    }
}

inline QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> out;
    collectItems(
        root, [&](QQuickItem* item) { return item->objectName() == name; }, out);
    return out;
}

// The first item called `name` below `root`, or null.
inline QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
    const auto found = itemsNamed(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

// Those called `name` below `root` that are shown: lists keep pooled delegates, and a closed menu
// keeps its entries.
inline QList<QQuickItem*> shownNamed(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> out;
    collectItems(
        root, [&](QQuickItem* c) { return c->objectName() == name && c->isVisible() && c->opacity() > 0; },
        out);
    return out;
}

// The first shown item called `name`, waited for up to three seconds; null when none came.
inline QQuickItem* firstShown(QQuickItem* root, const QString& name) {
    QQuickItem* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            const auto all = shownNamed(root, name);
            found = all.isEmpty() ? nullptr : all.first();
            return found != nullptr;
        },
        3000);
    return found;
}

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
