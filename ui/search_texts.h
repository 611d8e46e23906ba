/*
 * Exposes fixed interface texts to QML as one singleton, with a read-only property over each
 * getter. The properties are CONSTANT: they have no change signal, so a binding is not told of a
 * new value and a text must not change while the program runs. The class holds no data of its own.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

// The texts of the name search and of the settings window's list of what scans leave out.
class SearchTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString settingsMenu READ settingsMenu CONSTANT)
    Q_PROPERTY(QString settingsTitle READ settingsTitle CONSTANT)
    Q_PROPERTY(QString exclusionsHeading READ exclusionsHeading CONSTANT)
    Q_PROPERTY(QString exclusionsHint READ exclusionsHint CONSTANT)
    Q_PROPERTY(QString exclusionField READ exclusionField CONSTANT)
    Q_PROPERTY(QString exclusionAdd READ exclusionAdd CONSTANT)
    Q_PROPERTY(QString exclusionRemove READ exclusionRemove CONSTANT)
    Q_PROPERTY(QString exclusionsNone READ exclusionsNone CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
    Q_PROPERTY(QString searchField READ searchField CONSTANT)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder CONSTANT)
    Q_PROPERTY(QString searchNone READ searchNone CONSTANT)
    Q_PROPERTY(QString searchIndexing READ searchIndexing CONSTANT)
    Q_PROPERTY(QString searchCut READ searchCut CONSTANT)

public:
    // Static getters let C++ use the same texts without an instance; the property system calls
    // them through the object all the same. A new text needs a property line as well as a getter.
    static QString settingsMenu();
    static QString settingsTitle();
    static QString exclusionsHeading();
    static QString exclusionsHint();
    static QString exclusionField();
    static QString exclusionAdd();
    static QString exclusionRemove();
    static QString exclusionsNone();
    static QString closeLabel();
    static QString searchField();
    static QString searchPlaceholder();
    static QString searchNone();
    static QString searchIndexing();
    static QString searchCut();
};

} // namespace tokiro::ui
