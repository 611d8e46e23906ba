#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

// An item that knows whether its focus came by the keys (Tab, Shift+Tab, a shortcut), which only
// then draws a focus ring: a control knows it too, but Qt 6.4 gives a control's accessible
// object its own role over the one set in QML, so a composite that must be read as a page tab
// list or the like is built on this instead.
class KeyFocusItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool keyFocus READ keyFocus NOTIFY keyFocusChanged FINAL)
    // Which of its accessible children a screen reader hears as focused while this item holds
    // the keys (-1 for none): a composite keeps the keys itself, the reader follows the part.
    Q_PROPERTY(int focusedPart READ focusedPart WRITE setFocusedPart NOTIFY focusedPartChanged FINAL)

public:
    explicit KeyFocusItem(QQuickItem* parent = nullptr);
    bool keyFocus() const { return keyFocus_; }
    int focusedPart() const { return focusedPart_; }
    void setFocusedPart(int n);

signals:
    void keyFocusChanged();
    void focusedPartChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setKeyFocus(bool on);
    void tellFocusedPart();
    bool keyFocus_ = false;
    int focusedPart_ = -1;
};

} // namespace tokiro::ui
