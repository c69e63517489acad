#include "src/views/Render/FieldEntity.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/views/Render/CheckGLError.h"
#include "src/views/Render/GeometryGL.h"

#include <QOpenGLContext>
#include <QOpenGLTexture>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace quanvel::view {

namespace {

void logError(const char* text)
{
    TidewellLogger::instance().log(LogLevel::Error, text);
}

// Untextured vertices are drawn in this colour: a map that shows it lost its values.
const QColor kNoValueColour(255, 0, 255, 255);

// One colour-map texture for each range's image, shared by the maps that
// show it: a range change of hundreds of maps made as many identical
// textures. `own` is the map's texture until now: where no other map shows
// it, it takes the new texels in place.
std::shared_ptr<opengl::GeometryGL> sharedColorMap(const QImage& image, std::shared_ptr<opengl::GeometryGL> own)
{
    struct Made
    {
        QImage image;
        std::weak_ptr<opengl::GeometryGL> piece;
    };
    // A handful: one for each range shown since the maps last all changed theirs.
    static std::vector<Made> made;
    made.erase(std::remove_if(made.begin(), made.end(), [](const Made& m) { return m.piece.expired(); }), made.end());
    QOpenGLContext* current = QOpenGLContext::currentContext();
    const auto usable = [current](const opengl::GeometryGL& piece) {
        const QOpenGLTexture* texture = piece.texture();
        return texture != nullptr && texture->isCreated() && piece.glContext() != nullptr && current != nullptr &&
               QOpenGLContext::areSharing(current, piece.glContext());
    };
    for (const Made& m : made)
        if (std::shared_ptr<opengl::GeometryGL> piece = m.piece.lock(); piece && usable(*piece) && m.image == image)
            return piece;
    // Handed over by its map: no other map holds it.
    if (own && own.use_count() == 1 && usable(*own)) {
        made.erase(std::remove_if(made.begin(), made.end(), [&own](const Made& m) { return m.piece.lock() == own; }),
                   made.end());
    } else {
        own = std::make_shared<opengl::GeometryGL>();
    }
    own->SetTexture(image, true);
    made.push_back({image, own});
    return own;
}

// The triangles of a tile's whole grid cells joined into rectangles, and the
// rest as they are; empty when nothing is gained. Only where the tile's points
// lie on one even grid of a plane (each position and texture place an affine
// function of column and row): a larger triangle then draws just the picture
// its cells drew, at a fraction of the cost per frame that hundreds of maps of
// small triangles take on a software renderer.
std::vector<std::uint16_t> joinedCells(const Tile& tile, int gridWidth, const std::vector<math::Vec3>& points,
                                       const std::vector<double>& columns, const std::vector<double>& rows,
                                       const std::vector<std::array<int, 3>>& triangles,
                                       const std::size_t* tileTriangles, std::size_t count,
                                       const std::function<std::uint16_t(int)>& cornerOf)
{
    const int cellColumns = tile.x1 - tile.x0 - 1, cellRows = tile.y1 - tile.y0 - 1;
    if (cellColumns < 1 || cellRows < 1 || count < 4)
        return {};
    const auto index = [gridWidth](int column, int row) { return column + row * gridWidth; };
    if (std::size_t(index(tile.x1 - 1, tile.y1 - 1)) >= points.size())
        return {};
    const auto at = [&](int column, int row) -> const math::Vec3& { return points[std::size_t(index(column, row))]; };
    const math::Vec3 origin = at(tile.x0, tile.y0);
    const math::Vec3 alongRow = (at(tile.x1 - 1, tile.y0) - origin) / cellColumns;
    const math::Vec3 alongColumn = (at(tile.x0, tile.y1 - 1) - origin) / cellRows;
    const double tolerance = 1e-6 * std::max(1.0, (alongRow * cellColumns).length() + (alongColumn * cellRows).length());
    const bool textured = columns.size() == points.size() && rows.size() == points.size();
    for (int row = tile.y0; row < tile.y1; ++row)
        for (int column = tile.x0; column < tile.x1; ++column) {
            const math::Vec3 expected = origin + alongRow * (column - tile.x0) + alongColumn * (row - tile.y0);
            if ((expected - at(column, row)).length() > tolerance)
                return {};
            const std::size_t p = std::size_t(index(column, row));
            if (textured && (columns[p] != column || rows[p] != row))
                return {};
        }

    // Which halves of each cell are there: 1 the one on its first row's
    // corners, 2 the one on its second row's.
    std::vector<std::uint8_t> halves(std::size_t(cellColumns) * std::size_t(cellRows), 0);
    const auto cellOf = [&](const std::array<int, 3>& t, std::uint8_t& half) -> long {
        std::array<int, 3> s = t;
        std::sort(s.begin(), s.end());
        const int a = s[0], column = a % gridWidth, row = a / gridWidth;
        if (column < tile.x0 || column >= tile.x1 - 1 || row < tile.y0 || row >= tile.y1 - 1)
            return -1;
        if (s[1] == a + 1 && s[2] == a + 1 + gridWidth)
            half = 1;
        else if (s[1] == a + gridWidth && s[2] == a + gridWidth + 1)
            half = 2;
        else
            return -1;
        return long(column - tile.x0) + long(row - tile.y0) * cellColumns;
    };
    std::vector<long> cellOfTriangle(count);
    for (std::size_t j = 0; j < count; ++j) {
        std::uint8_t half = 0;
        cellOfTriangle[j] = cellOf(triangles[tileTriangles[j]], half);
        if (cellOfTriangle[j] >= 0)
            halves[std::size_t(cellOfTriangle[j])] |= half;
    }

    std::vector<std::uint16_t> joined;
    std::vector<bool> taken(halves.size(), false);
    const auto whole = [&](int c, int r) {
        const std::size_t cell = std::size_t(c) + std::size_t(r) * std::size_t(cellColumns);
        return halves[cell] == 3 && !taken[cell];
    };
    for (int r = 0; r < cellRows; ++r)
        for (int c = 0; c < cellColumns; ++c) {
            if (!whole(c, r))
                continue;
            int lastColumn = c;
            while (lastColumn + 1 < cellColumns && whole(lastColumn + 1, r))
                ++lastColumn;
            int lastRow = r;
            while (lastRow + 1 < cellRows) {
                bool all = true;
                for (int k = c; k <= lastColumn && all; ++k)
                    all = whole(k, lastRow + 1);
                if (!all)
                    break;
                ++lastRow;
            }
            for (int k = r; k <= lastRow; ++k)
                for (int j = c; j <= lastColumn; ++j)
                    taken[std::size_t(j) + std::size_t(k) * std::size_t(cellColumns)] = true;
            const int x0 = tile.x0 + c, y0 = tile.y0 + r, x1 = tile.x0 + lastColumn + 1, y1 = tile.y0 + lastRow + 1;
            const std::uint16_t a = cornerOf(index(x0, y0)), b = cornerOf(index(x1, y0)),
                                d = cornerOf(index(x0, y1)), e = cornerOf(index(x1, y1));
            joined.insert(joined.end(), {a, e, b, a, d, e});
        }
    for (std::size_t j = 0; j < count; ++j) {
        const long cell = cellOfTriangle[j];
        if (cell >= 0 && halves[std::size_t(cell)] == 3)
            continue;
        const std::array<int, 3>& t = triangles[tileTriangles[j]];
        joined.insert(joined.end(), {cornerOf(t[0]), cornerOf(t[1]), cornerOf(t[2])});
    }
    if (joined.size() >= count * 3)
        return {};
    return joined;
}

} // namespace

FieldEntity::FieldEntity(const std::string& name)
    : Entity(name), m_colorMapGeometry(std::make_shared<opengl::GeometryGL>()),
      m_tiler(std::make_unique<TextureTiler>())
{
}

FieldEntity::~FieldEntity() = default;

std::uint32_t FieldEntity::PackLevel(double level, double min, double max)
{
    double c = (level - min) / (max - min);
    // A level that is no number packs as the bottom of the range.
    c = std::isnan(c) ? 0.0 : std::clamp(c, 0.0, 1.0);
    // c = 0 and c = 1 land on the centres of colour-map texels 1 and 1022.
    const double u = c * 0.9970703125 + 0.00146484375;
    return std::uint32_t(u * 4294967295.0 + 0.5);
}

QColor FieldEntity::PackedColor(std::uint32_t packed)
{
    return QColor(int(packed >> 24), int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF), int(packed & 0xFF));
}

QImage FieldEntity::ColorMapImage(double min, double max, const std::function<QColor(double)>& colorFunction)
{
    QImage image(kColorMapSize, 1, QImage::Format_ARGB32);
    const int last = kColorMapSize - 2;
    for (int j = 1; j <= last; ++j)
        image.setPixel(j, 0, colorFunction(min + double(j) / last * (max - min)).rgba());
    image.setPixel(0, 0, image.pixel(1, 0));
    image.setPixel(kColorMapSize - 1, 0, image.pixel(last, 0));
    return image;
}

void FieldEntity::SetGeometry(const std::vector<math::Vec3>& points,
                              const std::vector<std::array<int, 3>>& triangles,
                              const std::vector<int>& columnIndices, const std::vector<int>& rowIndices,
                              int columns, int rows)
{
    // Each result of a grid brings the grid along: the mesh built from the
    // same grid stays, and only the values change.
    const auto samePlace = [](const math::Vec3& a, const math::Vec3& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    };
    if (m_meshBuilt && !m_geometryDirty && columns == m_gridWidth && rows == m_gridHeight &&
        std::equal(points.begin(), points.end(), m_points.begin(), m_points.end(), samePlace) &&
        triangles == m_triangles &&
        std::equal(columnIndices.begin(), columnIndices.end(), m_pointColumns.begin(), m_pointColumns.end()) &&
        std::equal(rowIndices.begin(), rowIndices.end(), m_pointRows.begin(), m_pointRows.end()))
        return;
    m_points = points;
    m_triangles = triangles;
    SetTextureData(columnIndices, rowIndices, columns, rows);
    m_geometryDirty = true;
    // The tiles of the last grid are not drawn while the new ones wait for a
    // frame to build them: they would show the map where it no longer is.
    ReleaseGeometry();
    geometryList().clear();
    m_meshBuilt = false;
    markDirty();
}

void FieldEntity::SetTextureData(const std::vector<int>& columnIndices, const std::vector<int>& rowIndices,
                                 int columns, int rows)
{
    const long long count = (long long)columns * rows;
    if (columns < 0 || rows < 0 || (long long)columnIndices.size() != count ||
        (long long)rowIndices.size() != count) {
        logError("FieldEntity called without enough texture data");
        return;
    }
    m_gridWidth = columns;
    m_gridHeight = rows;
    m_pointColumns.assign(columnIndices.begin(), columnIndices.end());
    m_pointRows.assign(rowIndices.begin(), rowIndices.end());
}

void FieldEntity::SetSplValuesWithColorMap(const std::vector<double>& levels, double min, double max,
                                           const QImage& colorMap)
{
    if (!(min < max) || colorMap.isNull())
        return;
    // The engine hands a set's last levels back unchanged when nothing they
    // depend on changed: what is on screen already shows them, and drawing
    // them again would take the processors from the calculation still running.
    // So would a recolouring that changes no texel. New tiles need the values
    // all the same; values already waiting to be uploaded need no second mark.
    const bool tilesNeedThem = m_geometryDirty || !m_meshBuilt;
    bool changed = levels.size() != m_packedValues.size() || colorMap != m_colorMapImage;
    m_packedValues.resize(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const QColor packed = PackedColor(PackLevel(levels[i], min, max));
        if (packed != m_packedValues[i]) {
            m_packedValues[i] = packed;
            changed = true;
        }
    }
    if (!changed && (m_valuesDirty || !tilesNeedThem))
        return;
    // Uploaded in the next rebuild: only the paint has a context current.
    m_colorMapImage = colorMap;
    m_valuesDirty = true;
    markDirty();
}

void FieldEntity::Clear()
{
    m_points.clear();
    m_triangles.clear();
    m_pointColumns.clear();
    m_pointRows.clear();
    m_packedValues.clear();
    m_gridWidth = 0;
    m_gridHeight = 0;
    m_geometryDirty = true;
    m_valuesDirty = true;
    markDirty();
}

std::size_t FieldEntity::RebuildWork() const
{
    // Handing a small texture over costs about as much as building this many
    // mesh vertices: a recolouring of thousands of small maps is a few
    // frames' work, not one map's mesh per texture.
    constexpr std::size_t kPerTexture = 32;
    std::size_t work = 0;
    if (m_geometryDirty)
        work += m_points.size() + m_triangles.size();
    if (m_geometryDirty || m_valuesDirty) {
        const std::size_t tiles = m_tiler ? std::max<std::size_t>(m_tiler->tiles().size(), 1) : 1;
        work += m_packedValues.size() + (tiles + 1) * kPerTexture;
    }
    return work;
}

math::BBox FieldEntity::BoundingBox()
{
    // Maps never count for zoom-to-fit.
    return math::BBox(math::Vec3(0, 0, 0), math::Vec3(0, 0, 0));
}

QOpenGLTexture* FieldEntity::ColorMapTexture() const
{
    return m_colorMapGeometry ? m_colorMapGeometry->texture() : nullptr;
}

bool FieldEntity::RebuildGeometry()
{
    opengl::CheckGLError();
    if (m_rebuilding)
        return false;
    m_rebuilding = true;
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_rebuilding};

    if (!m_tiler) {
        logError("TextureTiler missing in FieldEntity");
        return true;
    }
    bool result = rebuildTiles();
    if (result && m_valuesDirty) {
        if (QOpenGLContext::currentContext() == nullptr) {
            // Textures can be made only in a paint; the entity stays dirty until then.
            result = false;
        } else {
            m_valuesDirty = false;
            const QOpenGLTexture* colorMap = m_colorMapGeometry->texture();
            if (!m_colorMapImage.isNull() &&
                (colorMap == nullptr || !colorMap->isCreated() || m_colorMapImage != m_uploadedColorMap)) {
                m_colorMapGeometry = sharedColorMap(m_colorMapImage, std::move(m_colorMapGeometry));
                CheckTextureCreated(*m_colorMapGeometry);
                m_uploadedColorMap = m_colorMapImage;
            }
            if (m_packedValues.size() == std::size_t(m_gridWidth) * std::size_t(m_gridHeight))
                m_tiler->UploadTiles(m_packedValues);
        }
    }
    opengl::CheckGLError();
    return result;
}

bool FieldEntity::rebuildTiles()
{
    if (!m_geometryDirty)
        return true;
    m_meshBuilt = false;
    ReleaseGeometry();
    geometryList().clear();
    if (!m_tiler->Build(m_gridWidth, m_gridHeight, kTileSize, kTileSize)) {
        m_geometryDirty = false;
        logError("Failed to create texture tiling");
        return false;
    }
    if (m_packedValues.size() != std::size_t(m_gridWidth) * std::size_t(m_gridHeight)) {
        logError("RebuildGeometry for FieldEntity has invalid data");
        // The grid stays owed: values that fit it build the tiles at the next rebuild.
        return true;
    }
    m_geometryDirty = false;
    for (const Tile& tile : m_tiler->tiles())
        geometryList().push_back(tile.geometry);
    if (m_packedValues.empty()) {
        m_meshBuilt = true;
        return true;
    }

    // Each tile is a mesh of its own: a point on a tile border is a corner in
    // every tile that draws a cell next to it, with that tile's texture
    // coordinates. The triangles are taken tile by tile, so that one list of
    // corner numbers serves every tile.
    const int pointCount = int(m_points.size());
    const std::vector<Tile>& tiles = m_tiler->tiles();
    std::vector<std::size_t> tileOfTriangle;
    tileOfTriangle.reserve(m_triangles.size());
    std::vector<std::size_t> trianglesInTile(tiles.size() + 1, 0);
    bool complete = true;
    for (const auto& triangle : m_triangles) {
        if (std::any_of(triangle.begin(), triangle.end(),
                        [pointCount](int index) { return index < 0 || index >= pointCount; })) {
            complete = false;
            break;
        }
        const Tile* tile = m_tiler->FindTile(triangle[0], triangle[1], triangle[2]);
        if (tile == nullptr || !tile->geometry) {
            logError("Cannot find triangle in Tiler lookup");
            complete = false;
            break;
        }
        tileOfTriangle.push_back(std::size_t(tile - tiles.data()));
        ++trianglesInTile[tileOfTriangle.back() + 1];
    }
    // Counting sort: the triangles of tile k are order[first[k] .. first[k + 1]).
    std::vector<std::size_t>& first = trianglesInTile;
    for (std::size_t k = 1; k < first.size(); ++k)
        first[k] += first[k - 1];
    std::vector<std::size_t> order(tileOfTriangle.size());
    {
        std::vector<std::size_t> next(first.begin(), first.end() - 1);
        for (std::size_t i = 0; i < tileOfTriangle.size(); ++i)
            order[next[tileOfTriangle[i]]++] = i;
    }

    const bool textured =
        m_pointColumns.size() == m_points.size() && m_pointRows.size() == m_points.size();
    std::vector<std::size_t> cornerTile(m_points.size(), tiles.size());
    std::vector<std::uint16_t> corner(m_points.size(), 0);
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        const Tile& tile = tiles[k];
        opengl::GeometryGL& mesh = *tile.geometry;
        const std::size_t count = first[k + 1] - first[k];
        if (count == 0)
            continue;
        mesh.ReserveMesh(std::min<std::size_t>(m_points.size(), std::size_t(tile.x1 - tile.x0) * (tile.y1 - tile.y0)),
                         count);
        const auto cornerOf = [&](int point) {
            const std::size_t p = std::size_t(point);
            if (cornerTile[p] != k) {
                cornerTile[p] = k;
                float s = -1.f, t = -1.f;
                if (textured) {
                    s = float((m_pointColumns[p] - tile.x0 + 0.5) / (tile.x1 - tile.x0));
                    t = float((m_pointRows[p] - tile.y0 + 0.5) / (tile.y1 - tile.y0));
                }
                corner[p] = mesh.AddMeshVertex(m_points[p], kNoValueColour, s, t);
            }
            return corner[p];
        };
        for (std::size_t j = first[k]; j < first[k + 1]; ++j) {
            const auto& triangle = m_triangles[order[j]];
            mesh.AddMeshTriangle(cornerOf(triangle[0]), cornerOf(triangle[1]), cornerOf(triangle[2]));
        }
        mesh.SetDrawnTriangles(joinedCells(tile, m_gridWidth, m_points, m_pointColumns, m_pointRows, m_triangles,
                                           order.data() + first[k], count, cornerOf));
    }
    if (!complete)
        return false;
    m_meshBuilt = true;
    return true;
}

} // namespace quanvel::view
