// The range sliders, shown on the offscreen platform and driven with mouse
// events that pass through the window system, as a user's would.
#include "src/views/Tabs/BaseComponents/SPLVerticalRangeSliderWidget.h"
#include "src/views/Tabs/BaseComponents/VerticalRangeSliderWidget.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quanvel;

namespace {

// 60 x 208 pixels: with the default margin 1 and handle height 6 a handle
// travels 200 rows, two rows per unit of a 0 ... 100 scale.
struct Shown
{
    explicit Shown(double lower, double upper, int width = 60, int height = 208)
    {
        slider.setFixedSize(width, height);
        slider.setSecondValue(upper);
        slider.setFirstValue(lower);
        slider.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&slider));
    }
    VerticalRangeSliderWidget slider;
};

// The signals of a slider as text, in the order they came.
struct Recorder
{
    explicit Recorder(VerticalRangeSliderWidget& s)
    {
        QObject::connect(&s, &VerticalRangeSliderWidget::valuesChanged,
                         [this](double l, double h) { events << QStringLiteral("values %1 %2").arg(l).arg(h); });
        QObject::connect(&s, &VerticalRangeSliderWidget::lowValueChanged,
                         [this](double l) { events << QStringLiteral("low %1").arg(l); });
        QObject::connect(&s, &VerticalRangeSliderWidget::highValueChanged,
                         [this](double h) { events << QStringLiteral("high %1").arg(h); });
        QObject::connect(&s, &VerticalRangeSliderWidget::rangeChanged,
                         [this](double a, double b) { events << QStringLiteral("range %1 %2").arg(a).arg(b); });
    }
    QStringList take()
    {
        QStringList e = events;
        events.clear();
        return e;
    }
    QStringList events;
};

QString str(const QStringList& l)
{
    return l.join(QStringLiteral(", "));
}

void wheel(QWidget& w, int delta)
{
    const QPoint pos = w.rect().center();
    QWheelEvent event(pos, w.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

} // namespace

TEST(RangeSlider, SettersKeepValuesOnTheScaleAndSignalOnlyChanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    VerticalRangeSliderWidget s;
    Recorder r(s);

    s.setFirstValue(150);
    EXPECT_EQ(s.getLowerValue(), 100);
    EXPECT_EQ(str(r.take()), "values 100 100, low 100");
    s.setFirstValue(150);
    EXPECT_EQ(str(r.take()), "");

    // The lower value is not held below the upper one.
    s.setSecondValue(90);
    s.setFirstValue(95);
    EXPECT_EQ(s.getLowerValue(), 95);
    EXPECT_EQ(s.getUpperValue(), 90);
    EXPECT_EQ(str(r.take()), "values 100 90, high 90, values 95 90, low 95");

    s.setFirstValue(-20);
    EXPECT_EQ(s.getLowerValue(), 0);
    r.take();

    VerticalRangeSliderWidget t;
    Recorder rt(t);
    t.setMaximum(50);
    EXPECT_EQ(str(rt.take()), "values 0 50, high 50, range 0 50");
    t.setMaximum(-5); // below the minimum
    t.setMinimum(60); // above the maximum
    t.setFirstValue(nan);
    t.setSecondValue(nan);
    t.shiftValues(nan);
    t.setMaximum(nan);
    EXPECT_EQ(str(rt.take()), "");
    EXPECT_EQ(t.getMinimum(), 0);
    EXPECT_EQ(t.getMaximum(), 50);
    EXPECT_EQ(t.getUpperValue(), 50);

    t.setFirstValue(10);
    t.setSecondValue(20);
    rt.take();
    t.setMinimum(30); // past both values
    EXPECT_EQ(str(rt.take()), "values 30 20, low 30, values 30 30, high 30, range 30 50");
    t.setMaximum(40);
    EXPECT_EQ(str(rt.take()), "range 30 40");
}

TEST(RangeSlider, ShiftAndWheelMoveBothValuesInsideTheScale)
{
    VerticalRangeSliderWidget s;
    s.setFirstValue(60);
    s.setSecondValue(90);
    s.shiftValues(30);
    EXPECT_EQ(s.getLowerValue(), 70);
    EXPECT_EQ(s.getUpperValue(), 100);
    s.shiftValues(-100);
    EXPECT_EQ(s.getLowerValue(), 0);
    EXPECT_EQ(s.getUpperValue(), 30);

    // One notch is 120 units of delta, three scale steps.
    struct Case
    {
        double lower, upper;
        int delta;
        double wantLower, wantUpper;
        int emitted;
    };
    const Case cases[] = {
        {40, 60, 120, 43, 63, 4},     {40, 60, -120, 37, 57, 4},     {90, 100, 120, 90, 100, 0},
        {0, 10, -120, 0, 10, 0},      {95, 98, 120, 97, 100, 4},     {40, 60, 360, 49, 69, 4},
        {40, 60, 39, 40, 60, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 by %3").arg(c.lower).arg(c.upper).arg(c.delta).toStdString());
        VerticalRangeSliderWidget w;
        w.setFirstValue(c.lower);
        w.setSecondValue(c.upper);
        Recorder r(w);
        wheel(w, c.delta);
        EXPECT_EQ(w.getLowerValue(), c.wantLower);
        EXPECT_EQ(w.getUpperValue(), c.wantUpper);
        EXPECT_EQ(r.events.size(), c.emitted) << str(r.events).toStdString();
    }
}

// Pressing beside the handles and dragging moves both values by whole scale
// steps; a movement smaller than a step is kept for the next one.
TEST(RangeSlider, DraggingTheBandMovesBothValuesByWholeSteps)
{
    Shown shown(40, 60);
    auto& s = shown.slider;
    QSignalSpy clicked(&s, &VerticalRangeSliderWidget::clicked);
    const int y = s.lowerHandleRect().top() - 20;
    ASSERT_GT(y, s.upperHandleRect().bottom());

    QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, QPoint(10, y));
    QTest::mouseMove(&s, QPoint(10, y - 1));
    EXPECT_EQ(s.getLowerValue(), 40);
    QTest::mouseMove(&s, QPoint(10, y - 2));
    EXPECT_EQ(s.getLowerValue(), 41);
    EXPECT_EQ(s.getUpperValue(), 61);
    QTest::mouseMove(&s, QPoint(10, y - 12));
    EXPECT_EQ(s.getLowerValue(), 46);
    EXPECT_EQ(s.getUpperValue(), 66);
    QTest::mouseMove(&s, QPoint(10, y + 8));
    EXPECT_EQ(s.getLowerValue(), 36);
    EXPECT_EQ(s.getUpperValue(), 56);
    // Far past the top: the range stops at the maximum, keeping its width.
    QTest::mouseMove(&s, QPoint(10, 0));
    EXPECT_EQ(s.getLowerValue(), 80);
    EXPECT_EQ(s.getUpperValue(), 100);
    QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, QPoint(10, 0));
    EXPECT_EQ(clicked.count(), 0);

    // A move without a button held only hovers.
    QTest::mouseMove(&s, QPoint(10, 150));
    EXPECT_EQ(s.getLowerValue(), 80);
}

TEST(RangeSlider, DraggingAHandleSetsItsValueInWholeUnits)
{
    struct Case
    {
        const char* what;
        double lower, upper;
        int pressY, moveY;
        double wantLower, wantUpper;
    };
    // Handle tops: 20 -> 161, 50 -> 101, 80 -> 41; centres 3 rows lower.
    const Case cases[] = {
        {"lower up by 40 rows", 20, 80, 164, 124, 39, 80},
        {"lower past the upper", 20, 80, 164, 30, 80, 80},
        {"upper down by 40 rows", 20, 80, 44, 84, 20, 62},
        {"upper past the lower", 20, 80, 44, 190, 20, 20},
        {"overlapping: the upper is taken", 50, 50, 104, 64, 50, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Shown shown(c.lower, c.upper);
        auto& s = shown.slider;
        QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, QPoint(15, c.pressY));
        QTest::mouseMove(&s, QPoint(15, c.moveY));
        QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, QPoint(15, c.moveY));
        EXPECT_EQ(s.getLowerValue(), c.wantLower);
        EXPECT_EQ(s.getUpperValue(), c.wantUpper);
    }

    // Squeezed below its minimum height the slider has no scale to drag on.
    Shown tiny(20, 80, 60, 4);
    QTest::mousePress(&tiny.slider, Qt::LeftButton, Qt::NoModifier, QPoint(15, 2));
    QTest::mouseMove(&tiny.slider, QPoint(15, 0));
    QTest::mouseRelease(&tiny.slider, Qt::LeftButton, Qt::NoModifier, QPoint(15, 0));
    EXPECT_TRUE(std::isfinite(tiny.slider.getLowerValue()));
    EXPECT_TRUE(std::isfinite(tiny.slider.getUpperValue()));
}

TEST(RangeSlider, ClicksDoubleClicksAndHandlePlaces)
{
    Shown shown(40, 60);
    auto& s = shown.slider;
    QSignalSpy clicked(&s, &VerticalRangeSliderWidget::clicked);
    QSignalSpy doubleClicked(&s, &VerticalRangeSliderWidget::doubleClicked);

    QTest::mouseClick(&s, Qt::RightButton, Qt::NoModifier, QPoint(10, 50));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(10, 50));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(s.getLowerValue(), 40);
    EXPECT_EQ(s.getUpperValue(), 60);
    QTest::mouseDClick(&s, Qt::LeftButton, Qt::NoModifier, QPoint(10, 50));
    EXPECT_EQ(doubleClicked.count(), 1);

    // A value at the maximum puts its handle at the margin, at the minimum 200 rows lower.
    s.setSecondValue(100);
    s.setFirstValue(0);
    EXPECT_EQ(s.upperHandleRect(), QRect(0, 1, 30, 6));
    EXPECT_EQ(s.lowerHandleRect(), QRect(0, 201, 30, 6));
    EXPECT_EQ(s.minimumSizeHint(), QSize(30, 14));
    // Equal ends: both handles at the bottom.
    s.setMaximum(0);
    EXPECT_EQ(s.upperHandleRect().top(), 201);
    EXPECT_EQ(s.lowerHandleRect().top(), 201);
}

// The selected part of the bar is blue, grey while the slider is disabled.
TEST(RangeSlider, RangeIsPaintedInTheStateColour)
{
    Shown shown(20, 80);
    auto& s = shown.slider;
    const int x = 31; // on the bar, right of the handles
    QImage image = s.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(x, 100)), QColor(30, 144, 255));
    EXPECT_EQ(QColor(image.pixel(x, 20)), QColor(208, 208, 208)); // above the upper handle
    EXPECT_EQ(QColor(image.pixel(x, 190)), QColor(208, 208, 208)); // below the lower handle

    s.setEnabled(false);
    image = s.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(x, 100)), QColor(Qt::darkGray));
    s.setEnabled(true);
    image = s.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(x, 100)), QColor(30, 144, 255));
}

TEST(RangeSlider, SplScaleLabelsAndColourBand)
{
    QWidget parent;
    SPLVerticalRangeSliderWidget s(&parent);
    EXPECT_EQ(s.parent(), nullptr); // the layout that places it gives it a parent
    EXPECT_EQ(s.getLabelFont().family(), QStringLiteral("Montserrat Bold"));
    EXPECT_EQ(s.getLabelFont().pointSize(), 8);
    EXPECT_TRUE(s.getLabelFont().bold());

    // As the loudspeakers tab sets it up.
    s.setSliderBarHeight(1100);
    s.setHandleEdgeDimensions(60, 10);
    s.setFixedSize(120, 208);

    struct Scale
    {
        double minimum, maximum;
        const char* labels;
    };
    const Scale scales[] = {
        {36, 132, "132 120 108 96 84 72 60 48 36"},
        {80, 112, "112 108 104 100 96 92 88 84 80"},
        {100, 105, "105 105 105 105 105 105 105 105 105"},
    };
    for (const auto& sc : scales) {
        SCOPED_TRACE(sc.labels);
        s.setMaximum(sc.maximum);
        s.setMinimum(sc.minimum);
        s.setMaximum(sc.maximum);
        s.setFirstValue(sc.minimum);
        s.setSecondValue(sc.maximum);
        s.grab();
        QStringList texts;
        for (const auto& label : s.getScaleLabels())
            texts << label.text;
        EXPECT_EQ(texts.join(' ').toStdString(), sc.labels);
    }

    // Labels at or below the lower handle are drawn light, over the dark end.
    s.setMaximum(132);
    s.setMinimum(36);
    s.setFirstValue(84);
    s.setSecondValue(120);
    QImage image = s.grab().toImage();
    QStringList light;
    for (const auto& label : s.getScaleLabels())
        if (label.light)
            light << label.text;
    EXPECT_EQ(light.join(' ').toStdString(), "72 60 48 36");

    // Without a colour function the band is magenta.
    const int x = 100; // right of the handles and labels
    EXPECT_EQ(QColor(image.pixel(x, 150)), QColor(255, 0, 255));

    // Row i shows the level 132 - (i - 1) * 96 / 195, held at 36 below row 196.
    s.setColorFunction([](double level) { return QColor(int(level), 255 - int(level), 0); });
    image = s.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(x, 1)), QColor(132, 123, 0));
    EXPECT_EQ(QColor(image.pixel(x, 100)), QColor(83, 172, 0));
    EXPECT_EQ(QColor(image.pixel(x, 206)), QColor(36, 219, 0));
}
