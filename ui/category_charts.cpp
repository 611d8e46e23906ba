#include "ui/category_charts.h"

#include "app/model.h"
#include "scan/format.h"

#include <algorithm>

namespace tokiro::ui {

QColor toColor(const Sunburst::Rgb& rgb, double alpha) {
    return QColor::fromRgbF(static_cast<float>(rgb.r), static_cast<float>(rgb.g), static_cast<float>(rgb.b),
                            static_cast<float>(alpha));
}

CategoryCharts::CategoryCharts(QObject* parent)
    : QObject(parent) {}

void CategoryCharts::setModel(Model* model) {
    if (model_ == model) return;
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        for (auto signal :
             {&Model::summaryChanged, &Model::spaceChanged, &Model::scanningChanged, &Model::targetChanged})
            connect(model_, signal, this, &CategoryCharts::recompute);
    }
    emit modelChanged();
    recompute();
}

void CategoryCharts::setDark(bool dark) {
    if (dark_ == dark) return;
    dark_ = dark;
    emit darkChanged();
    recompute();
}

void CategoryCharts::recompute() {
    if (!model_) {
        segments_.clear();
    } else {
        const auto& summary = model_->summary();
        segments_ = Charts::segments(summary ? &*summary : nullptr, model_->scanning(), model_->diskSpace(),
                                     model_->target().kind(), dark_);
    }
    emit changed();
}

QVariantMap CategoryCharts::toMap(const Charts::Segment& s) {
    return {
        {"id", QString::fromStdString(s.id)},
        {"title", QString::fromStdString(s.title)},
        {"bytes", static_cast<double>(s.bytes)},
        {"color", toColor(s.color)},
        {"textColored", s.textColored},
        {"category", s.category ? id(*s.category) : -1},
        {"alpha", s.alpha},
    };
}

QVariantList CategoryCharts::segmentMaps() const {
    QVariantList out;
    for (const auto& s : segments_)
        out.push_back(toMap(s));
    return out;
}

QVariantList CategoryCharts::categorySegments() const {
    QVariantList out;
    for (const auto& s : segments_)
        if (s.category) out.push_back(toMap(s));
    return out;
}

QVariantList CategoryCharts::legend() const {
    const auto items = Charts::legend(segments_, static_cast<std::int64_t>(total()));
    QVariantList out;
    for (auto i : items.shown) {
        auto map = toMap(segments_[i]);
        map["tiny"] = false;
        out.push_back(map);
    }
    if (items.tiny >= 1)
        out.push_back(QVariantMap{{"title", QStringLiteral("ごく小さい分")},
                                  {"bytes", static_cast<double>(items.tiny)},
                                  {"tiny", true},
                                  {"textColored", true},
                                  {"alpha", 0.35},
                                  {"color", QColor()}});
    return out;
}

double CategoryCharts::total() const {
    return model_ ? static_cast<double>(model_->diskSpace().total) : 0;
}

double CategoryCharts::largestCategory() const {
    std::int64_t largest = 0;
    for (const auto& s : segments_)
        if (s.category) largest = std::max(largest, s.bytes);
    return largest > 0 ? static_cast<double>(largest) : 1;
}

QString CategoryCharts::freeNumber() const {
    const auto text = QString::fromStdString(format(model_ ? model_->diskSpace().free : 0));
    return text.section(' ', 0, 0, QString::SectionSkipEmpty);
}

QString CategoryCharts::freeUnit() const {
    const auto text = QString::fromStdString(format(model_ ? model_->diskSpace().free : 0));
    return text.section(' ', 1, -1, QString::SectionSkipEmpty);
}

int CategoryCharts::freeColor() const {
    switch (Charts::freeColor(model_ ? model_->diskSpace() : DiskSpace{})) {
    case Charts::FreeColor::red:
        return 0;
    case Charts::FreeColor::orange:
        return 1;
    case Charts::FreeColor::text:
        return 2;
    }
    return 2;
}

QColor CategoryCharts::colorOf(int category, const QColor& fallback) const {
    for (const auto& s : segments_)
        if (s.category && id(*s.category) == category) return toColor(s.color);
    return fallback;
}

} // namespace tokiro::ui
