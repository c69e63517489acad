#pragma once

#include "src/math/Vector3T.h"
#include "src/views/Render/Geometry.h"

#include <QColor>
#include <QImage>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLContext>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

class QOpenGLBuffer;
class QOpenGLContext;
class QOpenGLTexture;

namespace quanvel::opengl {

// Vertices of one OpenGL primitive mode, 12 floats each: position (3),
// normal (3), colour RGBA (4), texture s, t (2). s == -1 means untextured.
// In screen-space lines (mode 1) the normal holds a point further along the
// line and s, t hold the packed width and the end and side signs.
class GeometryGL : public QOpenGLVertexArrayObject, public view::Geometry
{
public:
    static constexpr int kFloatsPerVertex = 12;
    enum Mode { ModeUnset = -1, ModeLines = 1, ModeLineLoop = 2, ModeTriangles = 4 };

    GeometryGL();
    ~GeometryGL() override;

    void AddVertex(const math::Vec3& position, const math::Vec3& normal, const QColor& colour,
                   float s = -1.f, float t = -1.f);
    void AddLineVertex(const math::Vec3& position, const math::Vec3& farPoint, const QColor& colour, float s,
                       float t);
    void AddTriangle(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, const QColor& ca,
                     const QColor& cb, const QColor& cc, const QPointF& ta, const QPointF& tb,
                     const QPointF& tc);
    void AddTriangle(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, const QColor& colour);
    // Room for that many more triangles of AddTriangle (both windings).
    void ReserveTriangles(std::size_t count);
    void AddQuad(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, const math::Vec3& d,
                 const QColor& ca, const QColor& cb, const QColor& cc, const QColor& cd, bool twoSided);
    void AddQuad(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, const math::Vec3& d,
                 const QColor& colour, bool twoSided);
    void AddDisc(const math::Vec3& centre, const math::Vec3& u, const math::Vec3& v, const QColor& colour,
                 int segments);
    void AddRing(const math::Vec3& centre, const math::Vec3& u, const math::Vec3& v, double width,
                 const QColor& colour, int segments);
    // A zero plane normal gives a line of width pixels on screen; any other a
    // flat ribbon of width metres in that plane.
    void AddLine(const math::Vec3& p0, const math::Vec3& p1, const QColor& c0, const QColor& c1, double width,
                 const math::Vec3& planeNormal);
    void AddLine(const math::Vec3& p0, const math::Vec3& p1, const QColor& colour, double width,
                 const math::Vec3& planeNormal);
    void AddDashedLine(const math::Vec3& p0, const math::Vec3& p1, const QColor& c0, const QColor& c1,
                       double width, const math::Vec3& planeNormal, const std::vector<double>& dashes);
    void AddDashedLine(const math::Vec3& p0, const math::Vec3& p1, const QColor& colour, double width,
                       const math::Vec3& planeNormal, const std::vector<double>& dashes);

    // A mesh of triangles that share their corners (an SPL map's grid): each
    // corner is stored once and each triangle is three indices of one winding.
    // A mesh is drawn with culling off, so that it shows from both sides as
    // the two windings of AddTriangle do, for a sixth of the vertices and half
    // the triangles. A piece is either a mesh or a plain vertex list.
    static constexpr std::size_t kMaxMeshVertices = 65536;
    // The new corner's index; a corner beyond kMaxMeshVertices is not added (logged).
    std::uint16_t AddMeshVertex(const math::Vec3& position, const QColor& colour, float s, float t);
    void AddMeshTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c);
    void ReserveMesh(std::size_t vertices, std::size_t triangles);
    bool isMesh() const { return !m_indices.empty(); }
    // The mesh's triangles as added.
    const std::vector<std::uint16_t>& indices() const { return m_indices; }
    // Fewer, larger triangles that cover the same surface: where every corner
    // attribute is an affine function of the position over the surface, they
    // draw the same picture. Empty: the triangles as added are drawn.
    void SetDrawnTriangles(std::vector<std::uint16_t> indices) { m_drawnIndices = std::move(indices); }
    const std::vector<std::uint16_t>& drawnIndices() const
    {
        return m_drawnIndices.empty() ? m_indices : m_drawnIndices;
    }
    // The vertex list as AddTriangle makes it: for a mesh, every triangle in
    // both windings with its own normal; otherwise the list as it is.
    std::vector<float> ExpandedVertices() const;

    // Need the context of a view current. A linear texture is filtered
    // linearly both ways and has no mipmaps: its texels carry values that the
    // shader decodes, which neither the nearest texel nor a mipmap average of
    // neighbouring tiles would give.
    void SetTexture(const QImage& image, bool linear = false);
    void ReleaseTexture();
    void Release() override;
    void Bind() override;

    int mode() const { return m_mode; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double w) { m_lineWidth = w; }
    const std::vector<float>& vertices() const { return m_vertices; }
    int vertexCount() const { return static_cast<int>(m_vertices.size()) / kFloatsPerVertex; }
    QOpenGLTexture* texture() const { return m_texture.get(); }
    // The name of the vertex buffer object; 0 before the first bind.
    unsigned vertexBufferId() const;
    // The context in which the buffer or texture was made; null when none.
    QOpenGLContext* glContext() const { return m_context.data(); }

private:
    void setMode(int mode);
    // True when the objects can be deleted now: a sharing context is current.
    bool canFreeNow() const;
    void forgetContextWhenEmpty();

    double m_lineWidth = 1.0;
    int m_mode = ModeUnset;
    std::unique_ptr<QOpenGLTexture> m_texture;
    std::unique_ptr<QOpenGLBuffer> m_vertexBuffer;
    std::vector<float> m_vertices;
    std::vector<std::uint16_t> m_indices;
    std::vector<std::uint16_t> m_drawnIndices;
    // The vertex buffer holds the whole vertex list as it is now.
    bool m_verticesUploaded = false;
    QPointer<QOpenGLContext> m_context;
};

} // namespace quanvel::opengl
