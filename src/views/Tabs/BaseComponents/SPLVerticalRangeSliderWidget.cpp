/*
 * Paints the SPL colour scale. Each repaint rebuilds the nine labels from the slider's minimum and
 * maximum. It then fills the bar one pixel row at a time with the colour the colour function gives
 * for that row's level, outlines the bar and draws both handles, brighter while hovered or
 * grabbed. The labels are drawn last and kept for getScaleLabels.
 */
#include "src/views/Tabs/BaseComponents/SPLVerticalRangeSliderWidget.h"

#include "src/math/Interpolate.h"

#include <QPainter>

#include <cmath>

namespace quanvel {

namespace {

QFont defaultLabelFont()
{
    QFont font(QStringLiteral("Montserrat Bold"), 8, QFont::Bold, false);
    return font;
}

} // namespace

SPLVerticalRangeSliderWidget::SPLVerticalRangeSliderWidget(QWidget*)
    : VerticalRangeSliderWidget(nullptr), labelFont(defaultLabelFont())
{
}

SPLVerticalRangeSliderWidget::~SPLVerticalRangeSliderWidget() = default;

void SPLVerticalRangeSliderWidget::paintEvent(QPaintEvent*)
{
    using math::InterpolateClamped;

    const int h = height();
    const int m = margin;
    const int hh = handleHeight;
    // The label scale leaves 10 pixels whatever the handle height.
    const double l = h - 10 - 2 * m;
    const int lowerTop = handleTop(lowerValue);

    // An eighth of the range, truncated: for 0 to 100 dB the step is 12, so the labels read 100,
    // 88, ..., 4 and the last one stops short of the minimum.
    const double step = std::trunc((maximum - minimum) * 0.125);
    scaleLabels.clear();
    for (int k = 0; k <= 8; ++k) {
        ScaleLabel label;
        label.value = maximum - k * step;
        label.y = InterpolateClamped(minimum, l, maximum, m, label.value);
        label.light = label.y - hh + m >= lowerTop;
        label.text = QStringLiteral("%1").arg(label.value);
        scaleLabels.append(label);
    }

    QPainter painter(this);
    const QRectF bar = barRect();
    const int left = static_cast<int>(bar.left());
    const int right = static_cast<int>(bar.right());
    // Each pixel row from m to h - m - 1 gets one line; its level falls from maximum at y = m to
    // minimum at y = l, and magenta is drawn when no colour function is set.
    for (int i = m; i <= h - m - 1; ++i) {
        const double level = InterpolateClamped(m, maximum, l, minimum, i);
        painter.setPen(colorFunction ? colorFunction(level) : QColor(255, 0, 255));
        painter.drawLine(left, i, right, i);
    }
    painter.setPen(QPen(QBrush(Qt::gray), 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(0, 0, 0, 0));
    painter.setRenderHint(QPainter::Qt4CompatiblePainting);
    painter.drawRoundedRect(bar, 1, 1);

    const QColor idle(215, 215, 215);
    const QColor active(250, 250, 250);
    painter.setPen(QPen(Qt::darkGray, 0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(hoverLower || lowerGrab ? active : idle);
    painter.drawRoundedRect(lowerHandleRect(), 2, 2);
    painter.setBrush(hoverUpper || upperGrab ? active : idle);
    painter.drawRoundedRect(upperHandleRect(), 2, 2);

    painter.setFont(labelFont);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const auto& label : scaleLabels) {
        painter.setPen(label.light ? Qt::white : Qt::black);
        painter.drawText(QRect(0, static_cast<int>(label.y), 22, 10), Qt::AlignCenter, label.text);
    }
}

} // namespace quanvel
