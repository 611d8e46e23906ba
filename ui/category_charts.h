#pragma once

#include "app/model.h"
#include "chart/segments.h"
#include "ui/list_models.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace tokiro::ui {

QColor toColor(const Sunburst::Rgb& rgb, double alpha = 1);

// The category segments of the model's summary and disk, recomputed when those (or the
// appearance) change, with the header's figures. The bar and the doughnut read the same list.
class CategoryCharts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tokiro::Model* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(tokiro::ui::SegmentList* segments READ segments CONSTANT)
    Q_PROPERTY(tokiro::ui::SegmentList* categorySegments READ categorySegments CONSTANT)
    Q_PROPERTY(tokiro::ui::SegmentList* legend READ legend CONSTANT)
    Q_PROPERTY(double total READ total NOTIFY changed)
    Q_PROPERTY(double largestCategory READ largestCategory NOTIFY changed)
    Q_PROPERTY(QString freeNumber READ freeNumber NOTIFY changed)
    Q_PROPERTY(QString freeUnit READ freeUnit NOTIFY changed)
    Q_PROPERTY(FreeColor freeColor READ freeColor NOTIFY changed)
    // What the doughnut and the category rows are shares of: the user's choice, and what is
    // shown (an import's disk is unknown, so it is always the place).
    Q_PROPERTY(Basis basis READ basis WRITE setBasis NOTIFY basisChanged)
    Q_PROPERTY(Basis shownBasis READ shownBasis NOTIFY changed)
    Q_PROPERTY(bool basisFixed READ basisFixed NOTIFY changed)
    // The rows' share is of shareTotal; a full row bar stands for barWhole.
    Q_PROPERTY(double shareTotal READ shareTotal NOTIFY changed)
    Q_PROPERTY(double barWhole READ barWhole NOTIFY changed)

public:
    // What colours the free space figure.
    enum FreeColor { FreeRed, FreeOrange, FreeText };
    Q_ENUM(FreeColor)
    enum Basis { Disk, Place };
    Q_ENUM(Basis)

    explicit CategoryCharts(QObject* parent = nullptr);

    Model* model() const { return model_; }
    void setModel(Model* model);
    bool dark() const { return dark_; }
    void setDark(bool dark);

    const std::vector<Charts::Segment>& list() const { return segments_; }
    // The doughnut's segments on the shown basis.
    const std::vector<Charts::Segment>& pieList() const { return based_.segments; }
    Basis basis() const { return basis_; }
    void setBasis(Basis basis);
    Basis shownBasis() const;
    bool basisFixed() const;
    double shareTotal() const { return static_cast<double>(based_.whole); }
    double barWhole() const { return static_cast<double>(based_.barWhole); }
    SegmentList* segments() const { return segmentList_; }
    SegmentList* categorySegments() const { return categoryList_; }
    SegmentList* legend() const { return legendList_; }
    double total() const;
    // The same in bytes: a double of a size near the limit does not convert back.
    std::int64_t totalBytes() const;
    double largestCategory() const;
    QString freeNumber() const;
    QString freeUnit() const;
    FreeColor freeColor() const;

    // The colour of a category's segment, or `fallback` when it has none.
    Q_INVOKABLE QColor colorOf(int category, const QColor& fallback) const;

signals:
    void modelChanged();
    void darkChanged();
    void basisChanged();
    void changed();

private:
    void recompute();

    QPointer<Model> model_;
    bool dark_ = true;
    Basis basis_ = Disk;
    std::vector<Charts::Segment> segments_;
    Charts::Based based_;
    SegmentList* segmentList_;
    SegmentList* categoryList_;
    SegmentList* legendList_;
};

// The category tab's data: the chosen category (the model's, or the rest when none is), its
// largest items and the colour they are drawn in, which follows the segments' ranking.
class CategoryView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tokiro::Model* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(tokiro::ui::CategoryCharts* charts READ charts WRITE setCharts NOTIFY chartsChanged)
    Q_PROPERTY(QColor fallbackColor READ fallbackColor WRITE setFallbackColor NOTIFY fallbackColorChanged)
    Q_PROPERTY(int current READ current NOTIFY currentChanged) // Category raw value
    Q_PROPERTY(tokiro::ui::NodeList* items READ items CONSTANT)
    Q_PROPERTY(double largest READ largest NOTIFY itemsChanged)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)

public:
    explicit CategoryView(QObject* parent = nullptr);

    Model* model() const { return model_; }
    void setModel(Model* model);
    CategoryCharts* charts() const { return charts_; }
    void setCharts(CategoryCharts* charts);
    QColor fallbackColor() const { return fallback_; }
    void setFallbackColor(const QColor& color);

    int current() const { return current_; }
    NodeList* items() const { return items_; }
    double largest() const;
    QColor color() const { return color_; }

signals:
    void modelChanged();
    void chartsChanged();
    void fallbackColorChanged();
    void currentChanged();
    void itemsChanged();
    void colorChanged();

private:
    void refresh();
    void recolor();

    QPointer<Model> model_;
    QPointer<CategoryCharts> charts_;
    QColor fallback_;
    int current_ = id(Category::other);
    NodeList* items_;
    QColor color_;
};

} // namespace tokiro::ui
