/*
 * Draws and drives a vertical two-handle range slider: a lower and an upper value on one scale,
 * shown as handles whose pixel rows come from handleTop, with the span between them filled. The
 * setters clamp a value into the scale and emit signals only when the stored value actually
 * changes; setMinimum and setMaximum pull the values along with the scale. A press decides whether
 * a handle or the whole band is dragged, mouseMoveEvent turns pointer rows back into values, and
 * band drags and the wheel go through shiftUnlessAtEnd so both values move together. The grab
 * flags and dragOffset are shared by press, move and release.
 */
#include "src/views/Tabs/BaseComponents/VerticalRangeSliderWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quanvel {

namespace {

// Clamps x into [low, high], for example limited(150, 0, 100) gives 100 and limited(-5, 0, 100)
// gives 0.
double limited(double x, double low, double high)
{
    return x < low ? low : std::min(x, high);
}

// The classic single-axis wheel delta: 120 per notch.
int wheelDelta(const QWheelEvent& event)
{
    const QPoint a = event.angleDelta();
    // The axis with the larger magnitude wins, so horizontal scrolling also moves the range.
    return std::abs(a.x()) > std::abs(a.y()) ? a.x() : a.y();
}

} // namespace

VerticalRangeSliderWidget::VerticalRangeSliderWidget(QWidget* parent) : QWidget(parent)
{
    // Hovering a handle changes its look without a button held.
    setMouseTracking(true);
}

VerticalRangeSliderWidget::~VerticalRangeSliderWidget() = default;

QSize VerticalRangeSliderWidget::minimumSizeHint() const
{
    // Room for both handles stacked plus the margins above and below.
    return QSize(handleWidth, 2 * (handleHeight + margin));
}

int VerticalRangeSliderWidget::usableHeight() const
{
    // A handle's top can go from margin to margin + usableHeight, so the full handle stays inside
    // the widget at both ends.
    return height() - 2 * margin - handleHeight;
}

int VerticalRangeSliderWidget::handleTop(double value) const
{
    const double span = maximum - minimum;
    // An empty scale puts every value at the bottom instead of dividing by zero.
    const double t = span == 0.0 ? 0.0 : (value - minimum) / span;
    // Maximum maps to the top row, because screen rows grow downward. With height 108, margin 1
    // and handleHeight 6, usable is 100, and value 25 on 0..100 gives t 0.25 and a top row of 100
    // * 0.75 + 1 = 76.
    return static_cast<int>(usableHeight() * (1.0 - t) + margin);
}

QRect VerticalRangeSliderWidget::lowerHandleRect() const
{
    return QRect(0, handleTop(lowerValue), handleWidth, handleHeight);
}

QRect VerticalRangeSliderWidget::upperHandleRect() const
{
    return QRect(0, handleTop(upperValue), handleWidth, handleHeight);
}

QRectF VerticalRangeSliderWidget::barRect() const
{
    // The bar spans the full height and is centred horizontally.
    return QRectF((width() - barThickness) * 0.5, 0.0, barThickness, height());
}

void VerticalRangeSliderWidget::setFirstValue(double value)
{
    if (!std::isfinite(value))
        return;
    // Only the scale bounds limit the value, so the lower value can end up above the upper one.
    const double v = limited(value, minimum, maximum);
    if (v == lowerValue)
        return;
    lowerValue = v;
    // valuesChanged comes before lowValueChanged, so listeners of the pair see the new value
    // first.
    emit valuesChanged(lowerValue, upperValue);
    emit lowValueChanged(lowerValue);
    update();
}

void VerticalRangeSliderWidget::setSecondValue(double value)
{
    if (!std::isfinite(value))
        return;
    const double v = limited(value, minimum, maximum);
    if (v == upperValue)
        return;
    upperValue = v;
    emit valuesChanged(lowerValue, upperValue);
    emit highValueChanged(upperValue);
    update();
}

void VerticalRangeSliderWidget::setMaximum(double value)
{
    if (!std::isfinite(value) || value < minimum)
        return;
    // The new maximum is stored before the values are clamped, so setSecondValue and setFirstValue
    // clamp against it.
    maximum = value;
    if (value < upperValue)
        setSecondValue(value);
    if (maximum < lowerValue)
        setFirstValue(maximum);
    // Emitted even when the values did not move and even when the maximum is unchanged.
    emit rangeChanged(minimum, maximum);
    update();
}

void VerticalRangeSliderWidget::setMinimum(double value)
{
    if (!std::isfinite(value) || value > maximum)
        return;
    // Same order as in setMaximum: store the bound, then let the value setters clamp against it.
    minimum = value;
    if (value > lowerValue)
        setFirstValue(value);
    if (minimum > upperValue)
        setSecondValue(minimum);
    emit rangeChanged(minimum, maximum);
    update();
}

void VerticalRangeSliderWidget::shiftValues(double increment)
{
    if (!std::isfinite(increment))
        return;
    // The shift is clamped so neither value leaves the scale, which keeps their distance. With
    // scale 0..100, values 20 and 90 and increment 15, d becomes 10 and the values become 30 and
    // 100.
    const double d = limited(increment, minimum - lowerValue, maximum - upperValue);
    const double lower = limited(lowerValue + d, minimum, maximum);
    if (lower != lowerValue) {
        lowerValue = lower;
        // The lower value is announced before the upper one moves, so a listener of valuesChanged
        // briefly sees only one value shifted.
        emit valuesChanged(lowerValue, upperValue);
        emit lowValueChanged(lowerValue);
        update();
    }
    const double upper = limited(upperValue + d, minimum, maximum);
    if (upper != upperValue) {
        upperValue = upper;
        emit valuesChanged(lowerValue, upperValue);
        emit highValueChanged(upperValue);
        update();
    }
}

void VerticalRangeSliderWidget::shiftUnlessAtEnd(double steps)
{
    // A step of zero counts as upward, so it is dropped when the upper value already sits at the
    // maximum.
    if ((steps >= 0.0 && upperValue == maximum) || (steps < 0.0 && lowerValue == minimum))
        return;
    shiftValues(steps);
}

void VerticalRangeSliderWidget::setHandleEdgeDimensions(int length, int height)
{
    handleWidth = length;
    handleHeight = height;
}

void VerticalRangeSliderWidget::setSliderBarHeight(int value)
{
    barThickness = value;
}

void VerticalRangeSliderWidget::mousePressEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = event->pos();
    const int y = p.y();
    // Where the handles overlap, the upper one is taken.
    upperGrab = upperHandleRect().contains(p);
    if (!upperGrab && lowerHandleRect().contains(p)) {
        lowerGrab = true;
        // dragOffset stores how far the press was from the handle's centre, so the handle does not
        // jump to the pointer when the drag starts.
        dragOffset = static_cast<int>(y - (handleTop(lowerValue) + handleHeight * 0.5));
    } else {
        lowerGrab = false;
        if (upperGrab) {
            dragOffset = static_cast<int>(y - (handleTop(upperValue) + handleHeight * 0.5));
        } else {
            bandDrag = true;
            // For a band drag dragOffset is the last row that produced a step, not an offset.
            dragOffset = y;
        }
    }
    setCursor(Qt::ClosedHandCursor);
}

void VerticalRangeSliderWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    const int y = p.y();

    hoverUpper = upperHandleRect().contains(p);
    hoverLower = !hoverUpper && lowerHandleRect().contains(p);
    // While a drag holds the closed hand, hovering does not replace it.
    if (cursor().shape() != Qt::ClosedHandCursor)
        setCursor(hoverUpper || hoverLower ? Qt::OpenHandCursor : Qt::ArrowCursor);
    update();

    if (!(event->buttons() & Qt::LeftButton))
        return;

    const double span = maximum - minimum;
    const int usable = usableHeight();
    // d is the row the grabbed handle's centre should follow.
    const int d = y - dragOffset;
    const double hh = handleHeight;
    if ((lowerGrab || upperGrab) && usable <= 0)
        return; // squeezed below its minimum size: no scale to map onto
    if (lowerGrab) {
        // The lower handle stops where it would pass above the upper one.
        double v = upperValue;
        // If the lower handle's centre would reach the upper handle's top, v stays at upperValue.
        // Otherwise the row is turned back into a value.
        if (hh * 0.5 + d >= handleTop(upperValue))
            v = minimum + span * (1.0 - (d - margin - hh / 5.0) / usable);
        // Truncating keeps dragged values on whole numbers.
        setFirstValue(std::trunc(v));
    } else if (upperGrab) {
        double v = lowerValue;
        // The upper handle may not drop below the lower one; the check and the formula both take
        // one handle height into account.
        if (d <= handleTop(lowerValue) + 1.5 * hh)
            v = minimum + span * (1.0 - (d - margin - hh / 5.0 - hh) / usable);
        setSecondValue(std::trunc(v));
    } else {
        // Whole scale steps; what is left of a movement adds up with the next.
        const double product = span * (dragOffset - y);
        // Steps are whole scale units. With span 10 and usable 100, a 7-pixel move gives 0.7 and
        // truncates to 0. dragOffset is not updated, so 5 more pixels make 12 in total and 1 step.
        const double steps = (product == 0.0 || usable <= 0) ? 0.0 : std::trunc(product / usable);
        shiftUnlessAtEnd(steps);
        if (steps != 0.0)
            dragOffset = y;
    }
}

void VerticalRangeSliderWidget::mouseReleaseEvent(QMouseEvent*)
{
    // A left press always starts a drag, so only other buttons click.
    if (!lowerGrab && !upperGrab && !bandDrag)
        emit clicked();
    // All drag state is cleared here, including bandDrag, which the press for a handle does not
    // reset.
    lowerGrab = false;
    upperGrab = false;
    bandDrag = false;
    setCursor(Qt::OpenHandCursor);
}

void VerticalRangeSliderWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

void VerticalRangeSliderWidget::wheelEvent(QWheelEvent* event)
{
    // Integer division: one 120 notch shifts 3 steps, and deltas smaller than 40 give 0 and move
    // nothing.
    shiftUnlessAtEnd(wheelDelta(*event) / 40);
}

void VerticalRangeSliderWidget::leaveEvent(QEvent*)
{
    hoverLower = false;
    hoverUpper = false;
    setCursor(Qt::ArrowCursor);
    update();
}

void VerticalRangeSliderWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // currentColor is only used to fill the selected range in paintEvent.
        currentColor = isEnabled() ? enabledColor : disabledColor;
        update();
    }
    // Forwarded so the base widget still handles every change type.
    QWidget::changeEvent(event);
}

void VerticalRangeSliderWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bar = barRect();

    painter.setBrush(QColor(208, 208, 208));
    painter.setPen(QPen(QBrush(Qt::gray), 0.8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setRenderHint(QPainter::Qt4CompatiblePainting);
    painter.drawRoundedRect(bar, 1, 1);

    const QRect lower = lowerHandleRect();
    const QRect upper = upperHandleRect();
    painter.setBrush(QColor(250, 250, 250));
    painter.setPen(QPen(Qt::darkGray, 0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawRoundedRect(lower, 2, 2);
    painter.drawRoundedRect(upper, 2, 2);

    // The selected range: from the upper handle's top to the lower handle's bottom.
    QRectF range = bar;
    // The lower handle sits lower on screen, so this top is below the bottom set next;
    // normalized() swaps them before the fill.
    range.setTop(lower.bottom() + 0.5);
    range.setBottom(upper.top() - 0.5);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Filled after the handles are drawn and with antialiasing off, between the two handles'
    // facing edges.
    painter.fillRect(range.normalized(), currentColor);
}

} // namespace quanvel
