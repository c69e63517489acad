#pragma once

// A frame compared with a control image kept beside the tests.
//
// Tolerance: a pixel differs when one of its channels is more than
// kChannelTolerance off; a scene fails when more than kMaxDifferingPixels of
// its unmasked pixels differ. That absorbs rounding differences of the
// rasteriser and nothing larger: a one-pixel shift or a wrong colour fails.
//
// A failure writes "<scene>-actual.png" and "<scene>-diff.png" into the
// output folder given (the test's build folder). To accept new images, run
// with QUANVEL_REGENERATE_CONTROL_IMAGES=1 and look at every image before
// committing it.
#include <QDir>
#include <QImage>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace quanvel::test {

constexpr int kChannelTolerance = 24;
constexpr int kMaxDifferingPixels = 20;

struct Comparison
{
    int differing = 0;
    int compared = 0;
    QImage diff;
};

inline Comparison compare(const QImage& actual, const QImage& expected, const std::vector<QRect>& masks)
{
    Comparison c;
    c.diff = QImage(actual.size(), QImage::Format_RGB32);
    c.diff.fill(Qt::black);
    if (actual.size() != expected.size()) {
        c.differing = actual.width() * actual.height();
        return c;
    }
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const bool masked = std::any_of(masks.begin(), masks.end(), [&](const QRect& r) { return r.contains(x, y); });
            if (masked) {
                c.diff.setPixel(x, y, qRgb(0, 0, 96));
                continue;
            }
            ++c.compared;
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                    std::abs(qBlue(a) - qBlue(e))});
            if (d > kChannelTolerance) {
                ++c.differing;
                c.diff.setPixel(x, y, qRgb(255, 255, 255));
            } else if (d > 0) {
                c.diff.setPixel(x, y, qRgb(96, 0, 0));
            }
        }
    return c;
}

// The frame against "<controlDir>/<name>.png".
inline ::testing::AssertionResult matchesControlImage(const QString& controlDir, const QString& outputDir,
                                                      const QString& name, const QImage& actual,
                                                      const std::vector<QRect>& masks)
{
    const QString expectedPath = controlDir + QStringLiteral("/%1.png").arg(name);
    if (qEnvironmentVariableIntValue("QUANVEL_REGENERATE_CONTROL_IMAGES") == 1) {
        QDir().mkpath(controlDir);
        if (!actual.save(expectedPath))
            return ::testing::AssertionFailure() << "cannot write " << expectedPath.toStdString();
        std::printf("Wrote %s: look at it before committing it.\n", qPrintable(expectedPath));
    }
    const QImage expected(expectedPath);
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no control image " << expectedPath.toStdString();
    const Comparison c = compare(actual, expected.convertToFormat(QImage::Format_RGB32), masks);
    if (c.differing <= kMaxDifferingPixels)
        return ::testing::AssertionSuccess();
    const QString out = outputDir + QStringLiteral("/%1").arg(name);
    actual.save(out + QStringLiteral("-actual.png"));
    c.diff.save(out + QStringLiteral("-diff.png"));
    return ::testing::AssertionFailure() << c.differing << " of " << c.compared << " pixels differ from "
                                         << expectedPath.toStdString() << "; see " << out.toStdString()
                                         << "-actual.png and -diff.png";
}

} // namespace quanvel::test
