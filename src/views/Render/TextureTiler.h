#pragma once

#include <QColor>
#include <QImage>

#include <memory>
#include <vector>

namespace quanvel::opengl {
class GeometryGL;
}

namespace quanvel::view {

// One tile of a field grid's texture: columns [x0, x1) and rows [y0, y1), and
// the piece that draws the grid cells lying in it with the tile's image.
struct Tile
{
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    std::shared_ptr<opengl::GeometryGL> geometry;
    // The image the geometry's texture was made from.
    QImage image;
};

// Cuts a grid of one texel per field point into tiles that every driver
// accepts. Neighbouring tiles share one column or row of texels, so that each
// grid cell lies wholly inside one tile and the filtered picture runs on
// without a seam across tile borders.
class TextureTiler
{
public:
    bool Build(int width, int height, int tileWidth, int tileHeight);
    // The tile holding the triangle of row-major point indices; null (logged)
    // when its corners lie in no common tile.
    const Tile* FindTile(int a, int b, int c) const;
    // Gives each tile the red, green and blue of its part of the packed values
    // (row-major, width x height of them); a tile whose texture already holds
    // them keeps it. Needs a current context.
    void UploadTiles(const std::vector<QColor>& packedValues);

    const std::vector<Tile>& tiles() const { return m_tiles; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int tilesPerRow() const { return m_tilesPerRow; }
    int tileRows() const { return m_tileRows; }

private:
    std::vector<Tile> m_tiles;
    int m_width = 0;
    int m_height = 0;
    int m_tileWidth = 0;
    int m_tileHeight = 0;
    int m_tilesPerRow = 0;
    int m_tileRows = 0;
};

// After a texture was put into the piece: a piece left without one logs
// "Failed to create texture" the first time in the process.
void CheckTextureCreated(const opengl::GeometryGL& piece);

} // namespace quanvel::view
