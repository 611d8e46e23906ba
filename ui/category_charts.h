#pragma once

#include "app/model.h"
#include "chart/segments.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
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
    Q_PROPERTY(QVariantList segments READ segmentMaps NOTIFY changed)
    Q_PROPERTY(QVariantList categorySegments READ categorySegments NOTIFY changed)
    Q_PROPERTY(QVariantList legend READ legend NOTIFY changed)
    Q_PROPERTY(double total READ total NOTIFY changed)
    Q_PROPERTY(double largestCategory READ largestCategory NOTIFY changed)
    Q_PROPERTY(QString freeNumber READ freeNumber NOTIFY changed)
    Q_PROPERTY(QString freeUnit READ freeUnit NOTIFY changed)
    // 0 red, 1 orange, 2 the text colour.
    Q_PROPERTY(int freeColor READ freeColor NOTIFY changed)

public:
    explicit CategoryCharts(QObject* parent = nullptr);

    Model* model() const { return model_; }
    void setModel(Model* model);
    bool dark() const { return dark_; }
    void setDark(bool dark);

    const std::vector<Charts::Segment>& list() const { return segments_; }
    QVariantList segmentMaps() const;
    QVariantList categorySegments() const;
    QVariantList legend() const;
    double total() const;
    double largestCategory() const;
    QString freeNumber() const;
    QString freeUnit() const;
    int freeColor() const;

    // The colour of a category's segment, or `fallback` when it has none.
    Q_INVOKABLE QColor colorOf(int category, const QColor& fallback) const;

    static QVariantMap toMap(const Charts::Segment& segment);

signals:
    void modelChanged();
    void darkChanged();
    void changed();

private:
    void recompute();

    QPointer<Model> model_;
    bool dark_ = true;
    std::vector<Charts::Segment> segments_;
};

} // namespace tokiro::ui
