/*
 * Supplies an accessible object of its own for menu items that declare `available` and `why`. The
 * factory picks such items out and wraps each in a RefusedEntry, which reads the item's properties
 * afresh on each query, so it holds no state that could go stale. While an entry is not available
 * it reports itself disabled, gives its reason as the description and offers no press action.
 */
#include "ui/refused_entry.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace tokiro::ui {
namespace {

// A leaf: the entry's title and reason inside it are drawn for the eye only.
class RefusedEntry final : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit RefusedEntry(QQuickItem* item)
        : QAccessibleObject(item) {}

    // The cast holds because the factory constructs this class for a QQuickItem only.
    QQuickItem* item() const { return static_cast<QQuickItem*>(object()); }
    bool available() const { return item()->property("available").toBool(); }

    QWindow* window() const override { return item()->window(); }
    QAccessibleInterface* parent() const override {
        // The nearest ancestor a reader knows; items that are not accessible have none.
        for (QQuickItem* up = item()->parentItem(); up; up = up->parentItem())
            if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(up)) return a;
        return QAccessible::queryAccessibleInterface(item()->window());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return item()->property("text").toString();
        if (t == QAccessible::Description && !available()) return item()->property("why").toString();
        return {};
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        // Stays true for a refused entry, so that a reader can land on it and hear the reason.
        s.focusable = true;
        s.focused = item()->hasActiveFocus();
        s.disabled = !available();
        s.invisible = !item()->isVisible();
        return s;
    }
    QRect rect() const override {
        const QPointF at = item()->mapToGlobal(QPointF(0, 0));
        // Rounds outwards: a left edge of 10.4 and a width of 20.2 give pixels 10 to 30, a width
        // of 21.
        return QRectF(at, item()->size()).toAlignedRect();
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override {
        return available() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        // Availability is tested again, as a reader may call an action it listed earlier.
        if (name == pressAction() && available()) QMetaObject::invokeMethod(item(), "triggered");
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* refusedEntryFactory(const QString& className, QObject* object) {
    // Asked from the most derived class up: this level comes before Qt Quick's own, which
    // answers for every item at the level of QQuickItem.
    if (className != QLatin1String("QQuickMenuItem")) return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    // An undeclared property reads as an invalid QVariant; other menu items thus return null and
    // fall through to the factories of Qt.
    if (!item || !object->property("available").isValid() || !object->property("why").isValid())
        return nullptr;
    return new RefusedEntry(item);
}

} // namespace

void installRefusedEntryAccess() {
    // A static local runs its initialiser once per process, which keeps the factory from being
    // installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(&refusedEntryFactory);
        return true;
    }();
    (void)installed;
}

} // namespace tokiro::ui
