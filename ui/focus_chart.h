#pragma once

#include "app/values.h"
#include "chart/color.h"
#include "ui/interactive_chart.h"

#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <optional>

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

    // The part the pointer, the keys or the hovered row single out (never a remainder).
    Q_PROPERTY(bool active READ active NOTIFY hoverChanged)
    Q_PROPERTY(QString activeName READ activeName NOTIFY hoverChanged)
    Q_PROPERTY(double activeBytes READ activeBytes NOTIFY hoverChanged)
    Q_PROPERTY(QColor activeColor READ activeColor NOTIFY hoverChanged)
    // Its share of the whole focus, "42.0%", also for a part deep inside.
    Q_PROPERTY(QString activeShare READ activeShare NOTIFY hoverChanged)
    // The focus's child that holds it (its row in the list).
    Q_PROPERTY(tokiro::NodeRef activeChild READ activeChild NOTIFY hoverChanged)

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

    bool active() const { return singled().has_value(); }
    QString activeName() const;
    double activeBytes() const;
    QColor activeColor() const;
    QString activeShare() const;
    NodeRef activeChild() const;
    QString activeLabel() const override;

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

    struct Singled {
        const Node* node;
        QString name;
        std::int64_t bytes;
        Sunburst::Rgb color;
    };
    // The segment or tile singled out, if any.
    virtual std::optional<Singled> singled() const = 0;
    // How a screen reader hears a part: "name、size、share", the share of the whole focus.
    QString labelFor(const QString& name, std::int64_t bytes) const;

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
