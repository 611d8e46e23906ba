#pragma once

#include "app/model.h"
#include "app/values.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The model's types live in a library without QML; these make them known to the views.
namespace tokiro::ui {

struct ModelForeign {
    Q_GADGET
    QML_FOREIGN(tokiro::Model)
    QML_NAMED_ELEMENT(Model)
    QML_UNCREATABLE("The application creates the one model.")
};

struct NodeRefForeign {
    Q_GADGET
    QML_FOREIGN(tokiro::NodeRef)
    QML_VALUE_TYPE(nodeRef)
};

struct EntryRefForeign {
    Q_GADGET
    QML_FOREIGN(tokiro::EntryRef)
    QML_VALUE_TYPE(entryRef)
};

struct ChangeValueForeign {
    Q_GADGET
    QML_FOREIGN(tokiro::ChangeValue)
    QML_VALUE_TYPE(changeValue)
};

struct SpaceValueForeign {
    Q_GADGET
    QML_FOREIGN(tokiro::SpaceValue)
    QML_VALUE_TYPE(spaceValue)
};

struct PlaceValueForeign {
    Q_GADGET
    QML_FOREIGN(tokiro::PlaceValue)
    QML_VALUE_TYPE(placeValue)
};

} // namespace tokiro::ui
