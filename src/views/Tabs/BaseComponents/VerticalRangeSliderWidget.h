#pragma once

// A vertical slider with a lower and an upper value on one scale. Either
// handle can be dragged on its own; dragging anywhere else on the widget, or
// turning the mouse wheel, moves both values together and keeps their distance.

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QWidget>

namespace quanvel {

class VerticalRangeSliderWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VerticalRangeSliderWidget(QWidget* parent = nullptr);
    ~VerticalRangeSliderWidget() override;

    QSize minimumSizeHint() const override;

    double getMinimum() const { return minimum; }
    double getMaximum() const { return maximum; }
    double getLowerValue() const { return lowerValue; }
    double getUpperValue() const { return upperValue; }

    // Where the handles and the bar are drawn, in widget pixels.
    QRect lowerHandleRect() const;
    QRect upperHandleRect() const;
    QRectF barRect() const;

signals:
    void lowValueChanged(double low);
    void highValueChanged(double high);
    void valuesChanged(double low, double high);
    void rangeChanged(double minimum, double maximum);
    void clicked();
    void doubleClicked();

public slots:
    // Each value is kept inside the scale but not compared with the other one.
    void setFirstValue(double value);
    void setSecondValue(double value);
    // Moves both values by the same amount, as far as the scale allows.
    void shiftValues(double increment);
    void setMinimum(double value);
    void setMaximum(double value);
    void setHandleEdgeDimensions(int length, int height);
    void setSliderBarHeight(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The top pixel row of a handle showing value.
    int handleTop(double value) const;
    // Pixel rows a handle can travel.
    int usableHeight() const;
    // Shifts both values by whole scale steps unless the range already
    // touches the end it would move towards.
    void shiftUnlessAtEnd(double steps);

    int margin = 1;
    double minimum = 0.0;
    double maximum = 100.0;
    double lowerValue = 0.0;
    double upperValue = 100.0;
    bool hoverLower = false;
    bool hoverUpper = false;
    bool lowerGrab = false;
    bool upperGrab = false;
    bool bandDrag = false;
    int dragOffset = 0;
    QColor enabledColor{30, 144, 255, 255};
    QColor disabledColor{Qt::darkGray};
    QColor currentColor = enabledColor;
    int handleWidth = 30;
    int handleHeight = 6;
    int barThickness = 5;
};

} // namespace quanvel
