#pragma once

#include "app/values.h"
#include "ui/interactive_chart.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

// What the folder tab's two charts of one folder, the ring and the tiles, share: the folder in
// focus, the selection to mark, the look, the row the pointer is over in the list, the tree
// revision, and the requests to open and to select an item that their host carries out. A chart
// says how it lays the folder out and what its own hover is; this class says when to redo it.
class FocusChart : public tokiro::ui::InteractiveChart {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(tokiro::NodeRef focusNode READ focusNode WRITE setFocusNode NOTIFY focusNodeChanged)
    Q_PROPERTY(tokiro::NodeRef selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)
    // The item whose row the pointer is over in the list: its part stands out as if hovered
    // while the pointer is off the chart. A new focus or tree revision clears it.
    Q_PROPERTY(tokiro::NodeRef linked READ linked WRITE setLinked NOTIFY hoverChanged)
    // Set by the host when the tree changed in place; any new value redoes the layout.
    Q_PROPERTY(int revision READ revision WRITE setRevision NOTIFY revisionChanged)
    // Grows with every new layout.
    Q_PROPERTY(int layoutRevision READ layoutRevision NOTIFY layoutChanged)

public:
    NodeRef focusNode() const { return focus_; }
    void setFocusNode(const NodeRef& focus);
    NodeRef selected() const { return selected_; }
    void setSelected(const NodeRef& node);
    bool dark() const { return dark_; }
    void setDark(bool dark);
    QColor accent() const { return accent_; }
    void setAccent(const QColor& accent);
    int revision() const { return revision_; }
    void setRevision(int revision);
    NodeRef linked() const { return linked_; }
    void setLinked(const NodeRef& node);
    int layoutRevision() const { return layoutRevision_; }

signals:
    void focusNodeChanged();
    void selectedChanged();
    void darkChanged();
    void accentChanged();
    void revisionChanged();
    void layoutChanged();
    void open(const tokiro::NodeRef& node);
    void select(const tokiro::NodeRef& node);

protected:
    using InteractiveChart::InteractiveChart;

    // Lays the focus out anew for the current look and size, then calls laidOut.
    virtual void relayout() = 0;
    // Drops the chart's own hover; returns whether there was any.
    virtual bool forgetHover() = 0;
    // Counts a new layout and tells the views that read its parts.
    void laidOut();

    NodeRef focus_;
    NodeRef selected_;
    bool dark_ = true;
    QColor accent_ = QColor(10, 132, 255);
    NodeRef linked_;

private:
    int revision_ = 0;
    int layoutRevision_ = 0;
};

} // namespace tokiro::ui
