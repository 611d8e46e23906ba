#pragma once

#include "app/dupes_control.h"

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// The search for copies of the same file as the views see it: its controller, its list, and the
// labels of it and of several rows picked at once, both moved to the Trash together.
namespace tokiro::ui {

struct DupesControlForeign {
    Q_GADGET
    QML_FOREIGN(tokiro::DupesControl)
    QML_NAMED_ELEMENT(DupesControl)
    QML_UNCREATABLE("The model owns the one search.")
};

struct CopyGroupListForeign {
    Q_GADGET
    QML_FOREIGN(tokiro::CopyGroupList)
    QML_NAMED_ELEMENT(CopyGroupList)
    QML_UNCREATABLE("The search owns its list.")
};

class BatchTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString findLabel READ findLabel CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString stopLabel READ stopLabel CONSTANT)
    Q_PROPERTY(QString ruleLabel READ ruleLabel CONSTANT)
    Q_PROPERTY(QString keepMark READ keepMark CONSTANT)
    Q_PROPERTY(QString goesMark READ goesMark CONSTANT)
    Q_PROPERTY(QString trashRest READ trashRest CONSTANT)

public:
    static QString findLabel();
    static QString title();
    static QString stopLabel();
    static QString ruleLabel();
    static QString keepMark();
    static QString goesMark();
    static QString trashRest();
    // "残りをゴミ箱に入れる（2件・6 MB）", for the button and a screen reader.
    Q_INVOKABLE static QString trashRestOf(int count, double bytes);
    // "同じファイル：~/folder".
    Q_INVOKABLE static QString heading(const QString& folder);
    // An unreadable file and why.
    Q_INVOKABLE static QString placeLine(const QString& display, const QString& reason);
    // "3個を選んでいる", for the selection panel over several picked rows.
    Q_INVOKABLE static QString picked(int count);
};

} // namespace tokiro::ui
