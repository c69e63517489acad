/*
 * Helpers that turn text sizes, zoom and window corners into grid steps, line positions, labels
 * and world points for GridEntity's layout.
 */
#include "src/views/Render/GridLayout.h"

#include "src/views/Render/Normalized.h"
#include "src/views/Render/Viewport.h"

#include <QFont>
#include <QFontMetrics>

#include <cmath>

namespace quanvel::view::grid {

namespace {
constexpr double kFoot = 0.3048;
}

QSize MeasureText(const QString& family, double pointSize, const QString& text, bool tight)
{
    const QFontMetrics metrics(QFont(family, int(pointSize)));
    if (tight)
        return metrics.tightBoundingRect(text).size();
    return {metrics.horizontalAdvance(text), metrics.height()};
}

double GridStep(double length, bool metric)
{
    // Example: 1 m in feet needs 3.28, picks 5 ft and returns 1.524 m; a metric 3000 m passes the
    // table and doubles from 1000 to 4000.
    const double needed = metric ? length : length / kFoot;
    double step = 1000;
    bool found = false;
    for (double candidate : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0})
        if (candidate >= needed) {
            step = candidate;
            found = true;
            break;
        }
    if (!found)
        while (step < needed)
            step *= 2;
    return metric ? step : step * kFoot;
}

FirstAndCount FirstLineAndCount(double start, double end, double step)
{
    const double magnitude = std::fabs(step);
    // r is start's remainder in [0, |step|). Start 2.5, end 7.2, step 1 give first 0.5 and count
    // 4: lines at 3, 4, 5, 6 and 7. A zero step makes count NaN, which also yields -1.
    double r = std::fmod(start, magnitude);
    if (r < 0)
        r += magnitude;
    const double first = step - r;
    const double count = std::trunc((end - (start + first)) / step);
    // Far outside int: as good as "too many", which draws nothing.
    return {first, std::fabs(count) < 1e9 ? int(count) : -1};
}

void SteppedPoints(const math::Vec3& from, const math::Vec3& to, double first, double step, int count,
                   const std::function<void(const math::Vec3&)>& callback)
{
    if (count > 10000 || count < 0)
        return;
    // Normalising makes first and step metres from the from point; to sets only the direction, not
    // a bound.
    const math::Vec3 d = Normalized(to - from);
    for (int i = 0; i <= count; ++i)
        callback(from + d * (first + i * step));
}

QString FormatGridLabel(double value, double step, bool metric)
{
    if (!metric) {
        value /= kFoot;
        step /= kFoot;
    }
    const int decimals = std::fabs(step - std::round(step)) < 5.551115123125783e-15 ? 0 : 1;
    QString text = QString::number(value, 'f', decimals);
    // A small negative value rounded to zero, say -0.04 with one decimal, loses its minus sign.
    if (text == QLatin1String("-0") || text == QLatin1String("-0.0"))
        text.remove(0, 1);
    return text;
}

math::Vec3 PixelToViewPlane(Viewport& viewport, int x, int y)
{
    const math::Vec3 o = viewport.ScreenToRay(x, y).getOrigin();
    const Camera& camera = viewport.camera();
    return {o.dot(camera.Right()), o.dot(camera.Up()), 0};
}

math::Vec3 ViewPlaneToWorld(const Viewport& viewport, const math::Vec3& point, double depth)
{
    const Camera& camera = viewport.camera();
    return camera.Right() * point.x + camera.Up() * point.y + camera.Forward() * (depth + 2500);
}

} // namespace quanvel::view::grid
