// The variants of one icon must look different: a button that changes mode,
// state or theme has to show it.

#include "tools/imagegen/tests/PictureNames.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quanvel::imagegen::test;

namespace {

// Pixels whose colour or coverage differs by more than a quarter of the range.
int visiblyDifferentPixels(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
        {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                          std::abs(qAlpha(p) - qAlpha(q));
            if (d > 64)
                ++count;
        }
    return count;
}

} // namespace

TEST(IconVariants, EveryTwoVariantsOfAnIconDifferVisibly)
{
    for (const IconVariants& icon : iconVariantTable())
    {
        const QStringList paths = iconPaths(icon);
        std::vector<QImage> images;
        for (const QString& path : paths)
        {
            images.emplace_back(path);
            ASSERT_FALSE(images.back().isNull()) << path.toStdString();
        }
        for (size_t i = 0; i < images.size(); ++i)
            for (size_t j = i + 1; j < images.size(); ++j)
            {
                ASSERT_EQ(images[i].size(), images[j].size());
                // At least a few percent of the picture, so that the change shows.
                const int minimum = images[i].width() * images[i].height() / 40;
                EXPECT_GE(visiblyDifferentPixels(images[i], images[j]), minimum)
                    << paths[int(i)].toStdString() << " vs " << paths[int(j)].toStdString();
            }
    }
}

TEST(IconVariants, DifferentIconsDiffer)
{
    // The same theme, mode and state of two different icons never coincide.
    const auto table = iconVariantTable();
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
        {
            const QImage a(iconPath(table[i].name, "Light", "Normal", "Off"));
            const QImage b(iconPath(table[j].name, "Light", "Normal", "Off"));
            if (a.size() != b.size())
                continue;
            EXPECT_GT(visiblyDifferentPixels(a, b), 0) << table[i].name.toStdString() << " vs " << table[j].name.toStdString();
        }
}

TEST(IconVariants, IconsAreNotEmpty)
{
    // Every picture draws something: some pixels are covered.
    for (const IconVariants& icon : iconVariantTable())
        for (const QString& path : iconPaths(icon))
        {
            const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
            int covered = 0;
            for (int row = 0; row < image.height(); ++row)
                for (int col = 0; col < image.width(); ++col)
                    covered += qAlpha(image.pixel(col, row)) > 128;
            EXPECT_GT(covered, image.width() * image.height() / 50) << path.toStdString();
        }
}
