/*
 * Splits a width × height grid of packed values into texture tiles that share one texel along each
 * border, with a geometry piece per tile. It also finds the tile that holds all three grid
 * vertices of a triangle. Build must run first. UploadTiles then copies each tile's part of the
 * grid into an RGB image and uploads it again only when that image changed.
 */
#include "src/views/Render/TextureTiler.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/views/Render/CheckGLError.h"
#include "src/views/Render/GeometryGL.h"

#include <QImage>
#include <QOpenGLTexture>

#include <algorithm>
#include <atomic>

namespace quanvel::view {

void CheckTextureCreated(const opengl::GeometryGL& piece)
{
    // Returns quietly when a texture with a non-zero id exists. The first failure in the process
    // is logged once, and the GL error check runs on every failure.
    if (piece.texture() != nullptr && piece.texture()->textureId() != 0)
        return;
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        TidewellLogger::instance().log(LogLevel::Error, "Failed to create texture");
    opengl::CheckGLError();
}

bool TextureTiler::Build(int width, int height, int tileWidth, int tileHeight)
{
    m_width = width;
    m_height = height;
    m_tileWidth = tileWidth;
    m_tileHeight = tileHeight;
    m_tiles.clear();
    m_tilesPerRow = 0;
    m_tileRows = 0;
    // Tiles overlap by one texel, so they advance by one less than their size.
    if (tileWidth < 2 || tileHeight < 2)
        return false;
    // Width 10 with tileWidth 4 steps x through 0, 3, 6 and 9, giving columns [0,4), [3,7), [6,10)
    // and [9,10).
    for (int y = 0; y < height; y += tileHeight - 1) {
        for (int x = 0; x < width; x += tileWidth - 1) {
            auto geometry = std::make_shared<opengl::GeometryGL>();
            if (!geometry)
                return false;
            m_tiles.push_back({x, y, std::min(width, x + tileWidth), std::min(height, y + tileHeight), geometry, {}});
        }
        // Tiles per row are counted after the first row, and the row count is then derived by
        // division.
        if (m_tilesPerRow == 0)
            m_tilesPerRow = int(m_tiles.size());
    }
    m_tileRows = m_tilesPerRow < 1 ? 0 : int(m_tiles.size()) / m_tilesPerRow;
    return true;
}

const Tile* TextureTiler::FindTile(int a, int b, int c) const
{
    if (m_width < 1 || m_tilesPerRow < 1)
        return nullptr;
    const int stepX = m_tileWidth - 1, stepY = m_tileHeight - 1;
    const int vertices[3] = {a, b, c};
    int tileX[3], tileY[3], restX[3], restY[3];
    for (int k = 0; k < 3; ++k) {
        // Indices are row-major: 23 with width 10 is column 3, row 2. With step 3 that column
        // lands in tile 1 with remainder 0, so it also fits tile 0.
        const int column = vertices[k] % m_width, row = vertices[k] / m_width;
        tileX[k] = column / stepX;
        restX[k] = column % stepX;
        tileY[k] = row / stepY;
        restY[k] = row % stepY;
    }
    // The lowest tile in each direction is the candidate; every vertex must lie in it or on its
    // far shared border.
    const int candidateX = *std::min_element(tileX, tileX + 3);
    const int candidateY = *std::min_element(tileY, tileY + 3);
    for (int k = 0; k < 3; ++k) {
        // A vertex on the shared border also belongs to the tile before it.
        const bool fitsX = tileX[k] == candidateX || (tileX[k] == candidateX + 1 && restX[k] == 0);
        const bool fitsY = tileY[k] == candidateY || (tileY[k] == candidateY + 1 && restY[k] == 0);
        if (!fitsX || !fitsY) {
            TidewellLogger::instance().log(LogLevel::Error, "Cannot match tile overlaps");
            return nullptr;
        }
    }
    // Without this check, a column past the row's end would wrap into a tile of the next row.
    if (candidateX >= m_tilesPerRow)
        return nullptr;
    const std::size_t index = std::size_t(candidateX + candidateY * m_tilesPerRow);
    return index < m_tiles.size() ? &m_tiles[index] : nullptr;
}

void TextureTiler::UploadTiles(const std::vector<QColor>& packedValues)
{
    // A grid of the wrong size is ignored as a whole.
    if (packedValues.size() != std::size_t(m_width) * std::size_t(m_height))
        return;
    for (Tile& tile : m_tiles) {
        QImage image(tile.x1 - tile.x0, tile.y1 - tile.y0, QImage::Format_RGB888);
        for (int i = tile.y0; i < tile.y1; ++i) {
            uchar* line = image.scanLine(i - tile.y0);
            for (int j = tile.x0; j < tile.x1; ++j) {
                const QColor& packed = packedValues[std::size_t(j) + std::size_t(i) * std::size_t(m_width)];
                uchar* pixel = line + 3 * (j - tile.x0);
                pixel[0] = uchar(packed.red());
                pixel[1] = uchar(packed.green());
                pixel[2] = uchar(packed.blue());
            }
        }
        const QOpenGLTexture* texture = tile.geometry->texture();
        // The image is always rebuilt and compared with the last one uploaded; an unchanged image
        // with a live texture is not uploaded again.
        if (texture != nullptr && texture->isCreated() && image == tile.image)
            continue;
        tile.geometry->SetTexture(image, true);
        CheckTextureCreated(*tile.geometry);
        // The image is stored only after the upload, so later comparisons are against what was
        // last sent.
        tile.image = image;
    }
}

} // namespace quanvel::view
