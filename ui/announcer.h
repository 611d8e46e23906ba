#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

// Speaks a text once to a screen reader each time it changes to a new, non-empty one, wherever
// the focus is. It draws nothing: the text shows elsewhere. A changed name on an item that
// already shows is not read by readers (it is not the focus), but a notification that appears
// is, so every new text is announced as this notification showing again. Give it the role
// Notification and `text` as its name in QML.
class Announcer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)

public:
    explicit Announcer(QQuickItem* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

signals:
    void textChanged();

private:
    QString text_;
};

} // namespace tokiro::ui
