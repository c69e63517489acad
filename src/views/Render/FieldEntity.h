#pragma once

#include "src/math/Vector3T.h"
#include "src/views/Render/Entity.h"
#include "src/views/Render/TextureTiler.h"

#include <QColor>
#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quanvel::opengl {
class GeometryGL;
}

namespace quanvel::view {

// One SPL map: the triangulated grid of field points, coloured by the level at
// each point. A level is not stored as a colour: it is normalised to the range
// and packed into the bytes of a texel, one texel per point; the fragment
// shader unpacks it and looks it up in a 1024 x 1 colour map. So a new result
// or a new range changes only textures, never the mesh.
//
// Everything that reaches the graphics card is made in RebuildGeometry, which
// the views call in their paint with a context current; the setters only keep
// the data and mark the entity dirty.
class FieldEntity : public Entity
{
    Q_OBJECT

public:
    static constexpr int kTileSize = 50;
    static constexpr int kColorMapSize = 1024;

    explicit FieldEntity(const std::string& name);
    ~FieldEntity() override;

    // A new grid: positions, triangles (indices into the points) and each
    // point's grid column and row.
    void SetGeometry(const std::vector<math::Vec3>& points, const std::vector<std::array<int, 3>>& triangles,
                     const std::vector<int>& columnIndices, const std::vector<int>& rowIndices, int columns,
                     int rows);
    void SetTextureData(const std::vector<int>& columnIndices, const std::vector<int>& rowIndices, int columns,
                        int rows);
    // New levels, in point order, on the range [min, max], with the range's
    // colour-map image (ColorMapImage), which many maps of one range share.
    void SetSplValuesWithColorMap(const std::vector<double>& levels, double min, double max, const QImage& colorMap);
    // Forgets grid and values: the map shows nothing until new ones arrive.
    void Clear();

    bool RebuildGeometry() override;
    // The mesh's vertices when the grid is new, and the texels when values wait.
    std::size_t RebuildWork() const override;
    math::BBox BoundingBox() override;
    QOpenGLTexture* ColorMapTexture() const override;

    // The packed 32-bit form of a level on the range; red holds the top byte.
    static std::uint32_t PackLevel(double level, double min, double max);
    static QColor PackedColor(std::uint32_t packed);
    // The colour-map image of the range: texel j (1 .. 1022) is the colour of
    // min + j / 1022 (max - min); the end texels repeat their neighbours.
    static QImage ColorMapImage(double min, double max, const std::function<QColor(double)>& colorFunction);

    const std::vector<double>& pointColumns() const { return m_pointColumns; }
    const std::vector<double>& pointRows() const { return m_pointRows; }
    int gridWidth() const { return m_gridWidth; }
    int gridHeight() const { return m_gridHeight; }
    const std::vector<QColor>& packedValues() const { return m_packedValues; }
    const std::vector<math::Vec3>& points() const { return m_points; }
    const std::vector<std::array<int, 3>>& triangles() const { return m_triangles; }
    const TextureTiler* tiler() const { return m_tiler.get(); }
    bool geometryDirty() const { return m_geometryDirty; }
    bool valuesDirty() const { return m_valuesDirty; }
    const QImage& colorMapImage() const { return m_colorMapImage; }

private:
    bool rebuildTiles();

    std::vector<double> m_pointColumns;
    std::vector<double> m_pointRows;
    int m_gridWidth = 0;
    int m_gridHeight = 0;
    std::shared_ptr<opengl::GeometryGL> m_colorMapGeometry;
    bool m_geometryDirty = false;
    bool m_valuesDirty = false;
    std::vector<QColor> m_packedValues;
    std::vector<math::Vec3> m_points;
    std::vector<std::array<int, 3>> m_triangles;
    bool m_rebuilding = false;
    // The tiles hold the whole mesh of the grid given last.
    bool m_meshBuilt = false;
    std::unique_ptr<TextureTiler> m_tiler;
    // The colour map waiting for the next rebuild to be uploaded, and the one
    // the colour-map texture was made from.
    QImage m_colorMapImage;
    QImage m_uploadedColorMap;
};

} // namespace quanvel::view
