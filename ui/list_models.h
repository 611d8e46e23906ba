#pragma once

#include "app/values.h"
#include "chart/segments.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace tokiro::ui {

// The tabs of the results screen, in the picker's order; the model keeps the index as a number.
namespace ResultTab {
Q_NAMESPACE
QML_ELEMENT
enum Value { Categories = 0, Folders = 1, Differences = 2 };
Q_ENUM_NS(Value)
} // namespace ResultTab

// One category segment (or the legend's sum of the tiniest ones) as QML reads it. An invalid
// value stands for "none", e.g. nothing under the pointer.
class SegmentValue {
    Q_GADGET
    QML_VALUE_TYPE(segmentValue)
    Q_PROPERTY(bool valid READ valid)
    Q_PROPERTY(QString segmentId READ segmentId)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(double bytes READ bytes)
    Q_PROPERTY(QColor color READ color)
    Q_PROPERTY(bool textColored READ textColored)
    Q_PROPERTY(int category READ category) // Category raw value, -1 for none
    Q_PROPERTY(double alpha READ alpha)
    Q_PROPERTY(bool tiny READ tiny) // the legend's entry for the segments too small to list

public:
    SegmentValue() = default;
    explicit SegmentValue(const Charts::Segment& segment);
    // The legend's entry summing up the segments too small to list.
    static SegmentValue tinyEntry(std::int64_t bytes);

    bool valid() const { return valid_; }
    QString segmentId() const { return segmentId_; }
    QString title() const { return title_; }
    double bytes() const { return bytes_; }
    QColor color() const { return color_; }
    bool textColored() const { return textColored_; }
    int category() const { return category_; }
    double alpha() const { return alpha_; }
    bool tiny() const { return tiny_; }

    friend bool operator==(const SegmentValue&, const SegmentValue&) = default;

private:
    bool valid_ = false;
    QString segmentId_;
    QString title_;
    double bytes_ = 0;
    QColor color_;
    bool textColored_ = false;
    int category_ = -1;
    double alpha_ = 1;
    bool tiny_ = false;
};

// Segments for a Repeater or a ListView; each row is one `segment` role.
class SegmentList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chart data objects.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { segmentRole = Qt::UserRole + 1 };

    explicit SegmentList(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    // The row's segment, invalid out of range.
    Q_INVOKABLE tokiro::ui::SegmentValue at(int row) const;
    void set(QList<SegmentValue> rows);

signals:
    void countChanged();

private:
    QList<SegmentValue> rows_;
};

// Nodes of the tree as rows, each with the colour of its bar when it has one of its own.
class NodeList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tab data objects.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { nodeRole = Qt::UserRole + 1, rowColorRole, coloredRole };

    explicit NodeList(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    Q_INVOKABLE tokiro::NodeRef at(int row) const;
    // `colors` runs beside `nodes`; a missing or invalid colour leaves the row uncoloured.
    void set(QList<NodeRef> nodes, QList<QColor> colors = {});
    // New colours for the same rows, without rebuilding them.
    void recolor(QList<QColor> colors);

signals:
    void countChanged();

private:
    struct Row {
        NodeRef node;
        QColor color;
    };
    std::vector<Row> rows_;
};

// The changes of a comparison, with the name and folder each row shows, and the item's size in
// each record of the place (`trend`: one value per record, oldest first, -1 where it was absent;
// empty without a trend).
class ChangeList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the difference tab's data object.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { changeRole = Qt::UserRole + 1, nameRole, folderRole, trendRole };

    explicit ChangeList(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    Q_INVOKABLE tokiro::ChangeValue at(int row) const;
    void set(QList<ChangeValue> rows);
    // New series for the same rows, beside them; a missing one is empty.
    void setTrends(QList<QList<qreal>> trends);
    QList<qreal> trendAt(int row) const;

signals:
    void countChanged();

private:
    QList<ChangeValue> rows_;
    QList<QList<qreal>> trends_;
};

// One record of the trend strip as QML reads it.
struct TrendRow {
    EntryRef entry;
    QString day;   // "M/d"
    QString label; // the date, the total and what changed most: the accessible name
    QString tip;   // the same on lines, with the time
    // Stacked pieces, top first: {category (raw value), color, share of the strip's height}.
    QVariantList pieces;
    bool current = false;   // the record on screen
    bool base = false;      // the record it is compared with
    bool choosable = false; // may be made the base (an earlier record of the place)
    // The word under the day: the record on screen (marked when a folder of it was walked again
    // since), the base, or none.
    QString mark;
};

// The records of the trend strip, oldest first.
class TrendColumnList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the difference tab's data object.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        entryRole = Qt::UserRole + 1,
        dayRole,
        labelRole,
        tipRole,
        piecesRole,
        currentRole,
        baseRole,
        choosableRole,
        markRole
    };

    explicit TrendColumnList(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    const TrendRow* at(int row) const;
    Q_INVOKABLE tokiro::EntryRef entryAt(int row) const;
    Q_INVOKABLE bool choosableAt(int row) const;
    Q_INVOKABLE QString tipAt(int row) const;
    void set(std::vector<TrendRow> rows);

signals:
    void countChanged();

private:
    std::vector<TrendRow> rows_;
};

} // namespace tokiro::ui
