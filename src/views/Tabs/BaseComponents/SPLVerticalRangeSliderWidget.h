#pragma once

// The SPL colour scale: a range slider whose bar shows the colour of every
// level between its ends, with nine dB labels; its handles mark the lower and
// upper end of the maps' colour range.

#include "src/views/Tabs/BaseComponents/VerticalRangeSliderWidget.h"

#include <QFont>
#include <QList>
#include <QString>

#include <functional>

namespace quanvel {

class SPLVerticalRangeSliderWidget : public VerticalRangeSliderWidget
{
    Q_OBJECT

public:
    struct ScaleLabel
    {
        bool light = false; // drawn in white, over the dark low end of the scale
        double y = 0.0;
        double value = 0.0;
        QString text;
    };

    using ColorFunction = std::function<QColor(double)>;

    // The parent is ignored: the layout that places the slider gives it one.
    explicit SPLVerticalRangeSliderWidget(QWidget* parent = nullptr);
    ~SPLVerticalRangeSliderWidget() override;

    void setLabelFont(const QFont& font) { labelFont = font; }
    const QFont& getLabelFont() const { return labelFont; }
    // The colour of a level in dB; shown from the next repaint on.
    void setColorFunction(ColorFunction function) { colorFunction = std::move(function); }
    // The labels of the last repaint.
    const QList<ScaleLabel>& getScaleLabels() const { return scaleLabels; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont;
    QList<ScaleLabel> scaleLabels;
    ColorFunction colorFunction;
};

} // namespace quanvel
