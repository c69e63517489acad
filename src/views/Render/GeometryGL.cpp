/*
 * Builds interleaved vertices of 12 floats each (position, normal, RGBA colour, texture s and t)
 * for triangles, quads, discs, rings, lines and indexed meshes, and uploads them to a vertex
 * buffer in Bind. A piece takes one primitive mode, set by its first Add call. Its buffer and
 * optional texture belong to the context that was current when the first of them was made. Release
 * and ReleaseTexture delete them at once when a sharing context is current, and otherwise hand
 * them to GLObjectKeeper. While the piece holds either object it is tracked there, so a dying
 * context can release it.
 */
#include "src/views/Render/GeometryGL.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/math/FloatCompare.h"
#include "src/views/Render/CheckGLError.h"
#include "src/views/Render/GLObjectKeeper.h"
#include "src/views/Render/Normalized.h"

#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLPixelTransferOptions>
#include <QOpenGLTexture>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace quanvel::opengl {

using math::Vec3;

namespace {
const double kTwoPi = 2.0 * std::acos(-1.0);
// Texture coordinate given to triangles that carry no texture.
const QPointF kNoTexture(-1.0, -1.0);
} // namespace

GeometryGL::GeometryGL() = default;

GeometryGL::~GeometryGL()
{
    Release();
}

void GeometryGL::setMode(int mode)
{
    // A second, different mode is logged as an error, but the new mode is still taken.
    if (m_mode != ModeUnset && m_mode != mode)
        TidewellLogger::instance().log(LogLevel::Error,
                                       "Cannot change OpenGL geometry mode more than once per primitive!");
    m_mode = mode;
}

void GeometryGL::AddVertex(const Vec3& p, const Vec3& n, const QColor& colour, float s, float t)
{
    m_vertices.insert(m_vertices.end(),
                      {float(p.x), float(p.y), float(p.z), float(n.x), float(n.y), float(n.z),
                       float(colour.redF()), float(colour.greenF()), float(colour.blueF()),
                       float(colour.alphaF()), s, t});
    m_verticesUploaded = false;
}

void GeometryGL::AddLineVertex(const Vec3& p, const Vec3& farPoint, const QColor& colour, float s, float t)
{
    // The far point travels in the normal slot of the vertex.
    AddVertex(p, farPoint, colour, s, t);
}

void GeometryGL::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const QColor& ca, const QColor& cb,
                             const QColor& cc, const QPointF& ta, const QPointF& tb, const QPointF& tc)
{
    setMode(ModeTriangles);
    const Vec3 n = view::Normalized((b - a).cross(c - a));
    AddVertex(a, n, ca, float(ta.x()), float(ta.y()));
    AddVertex(b, n, cb, float(tb.x()), float(tb.y()));
    AddVertex(c, n, cc, float(tc.x()), float(tc.y()));
    // The other winding too, so that back-face culling shows it from both sides.
    AddVertex(a, n, ca, float(ta.x()), float(ta.y()));
    AddVertex(c, n, cc, float(tc.x()), float(tc.y()));
    AddVertex(b, n, cb, float(tb.x()), float(tb.y()));
}

void GeometryGL::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const QColor& colour)
{
    AddTriangle(a, b, c, colour, colour, colour, kNoTexture, kNoTexture, kNoTexture);
}

void GeometryGL::ReserveTriangles(std::size_t count)
{
    // Each triangle costs six vertices, because AddTriangle writes both windings.
    m_vertices.reserve(m_vertices.size() + count * 6 * kFloatsPerVertex);
}

void GeometryGL::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const QColor& ca,
                         const QColor& cb, const QColor& cc, const QColor& cd, bool twoSided)
{
    setMode(ModeTriangles);
    const Vec3 n = view::Normalized((b - a).cross(c - a));
    // The quad is split along the diagonal a–c into (a, b, c) and (c, d, a). Two-sided adds the
    // reverse windings (a, c, b) and (c, a, d).
    AddVertex(a, n, ca);
    AddVertex(b, n, cb);
    AddVertex(c, n, cc);
    AddVertex(c, n, cc);
    AddVertex(d, n, cd);
    AddVertex(a, n, ca);
    if (twoSided) {
        AddVertex(a, n, ca);
        AddVertex(c, n, cc);
        AddVertex(b, n, cb);
        AddVertex(c, n, cc);
        AddVertex(a, n, ca);
        AddVertex(d, n, cd);
    }
}

void GeometryGL::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const QColor& colour,
                         bool twoSided)
{
    AddQuad(a, b, c, d, colour, colour, colour, colour, twoSided);
}

void GeometryGL::AddDisc(const Vec3& centre, const Vec3& u, const Vec3& v, const QColor& colour, int segments)
{
    if (segments < 3)
        return;
    // With 8 segments, step is π/4, and the disc is a fan of 8 triangles meeting at the centre.
    const double step = kTwoPi / segments;
    auto corner = [&](double angle) { return centre + u * std::cos(angle) + v * std::sin(angle); };
    for (int i = 0; i < segments; ++i) {
        const double angle = i * step;
        AddTriangle(corner(angle), corner(angle + step), centre, colour);
    }
}

void GeometryGL::AddRing(const Vec3& centre, const Vec3& u, const Vec3& v, double width, const QColor& colour,
                         int segments)
{
    if (segments < 3)
        return;
    // u and v are the semi-axes of an ellipse, of lengths a and b. Each inner point lies width
    // inward from the outer one, along the ellipse's normal (b cos, a sin) in the uu, vv frame.
    // For a circle with a = b = 2 and width 0.5, the inner radius is 1.5.
    const double a = u.length(), b = v.length();
    const Vec3 uu = view::Normalized(u), vv = view::Normalized(v);
    auto outer = [&](double angle) { return centre + uu * (a * std::cos(angle)) + vv * (b * std::sin(angle)); };
    auto inner = [&](double angle) {
        const double nu = b * std::cos(angle), nv = a * std::sin(angle);
        const double len = std::hypot(nu, nv);
        // The length is zero only when both axes are zero; then the inner point falls on the outer
        // one.
        const Vec3 n = math::IsNearlyZero(len) ? Vec3() : (uu * nu + vv * nv) / len;
        return outer(angle) - n * width;
    };
    const double step = kTwoPi / segments;
    for (int i = 0; i < segments; ++i) {
        const double angle = i * step, next = angle + step;
        AddQuad(outer(angle), outer(next), inner(next), inner(angle), colour, true);
    }
}

void GeometryGL::AddLine(const Vec3& p0, const Vec3& p1, const QColor& c0, const QColor& c1, double width,
                         const Vec3& planeNormal)
{
    // Lines shorter than about 0.0032 (the square root of 1e-5) add nothing.
    if ((p1 - p0).squaredLength() < 1e-5)
        return;
    // Given a plane normal, the line is drawn instead as a solid flat quad in that plane.
    if (planeNormal.squaredLength() >= 1e-6) {
        AddDashedLine(p0, p1, c0, c1, width, planeNormal, {});
        return;
    }
    setMode(ModeLines);
    // The piece keeps one width for all its lines: the last one given.
    m_lineWidth = width;
    const float w = float(width + 1.0);
    const float l = float((p1 - p0).length() + 1.0);
    // Two triangles built from the two endpoints. Each vertex carries a far point along the line's
    // direction, and in s and t the width and length, each plus one, with signs that tell the six
    // corners apart. p1's far point lies one line length beyond p1.
    const Vec3 beyond = p1 + (p1 - p0);
    AddLineVertex(p0, p1, c0, -w, -l);
    AddLineVertex(p1, beyond, c1, +w, +l);
    AddLineVertex(p0, p1, c0, -w, +l);
    AddLineVertex(p1, beyond, c1, +w, +l);
    AddLineVertex(p0, p1, c0, -w, -l);
    AddLineVertex(p1, beyond, c1, +w, -l);
}

void GeometryGL::AddLine(const Vec3& p0, const Vec3& p1, const QColor& colour, double width,
                         const Vec3& planeNormal)
{
    AddLine(p0, p1, colour, colour, width, planeNormal);
}

void GeometryGL::AddDashedLine(const Vec3& p0, const Vec3& p1, const QColor& c0, const QColor& c1, double width,
                               const Vec3& planeNormal, const std::vector<double>& dashes)
{
    // The mode is set before the checks, so even a rejected line fixes the piece to triangles.
    setMode(ModeTriangles);
    const double length = (p1 - p0).length();
    // Nothing is drawn for zero length or width, an odd number of dash lengths, or any negative
    // dash.
    if (math::IsNearlyZero(length) || width <= 0 || dashes.size() % 2 != 0)
        return;
    for (double dash : dashes)
        if (dash < 0)
            return;
    const Vec3 d = (p1 - p0) / length;
    // side is half the width, perpendicular to the line within the plane.
    const Vec3 side = view::Normalized(d.cross(planeNormal)) * (width / 2);
    auto addSegment = [&](const Vec3& q0, const Vec3& q1) {
        AddQuad(q0 + side, q1 + side, q1 - side, q0 - side, c0, c1, c1, c0, false);
    };
    if (dashes.empty()) {
        addSegment(p0, p1);
        return;
    }
    const double period = std::accumulate(dashes.begin(), dashes.end(), 0.0);
    // A zero period gives infinity or NaN, both of which fail this test. So does a line longer
    // than a million periods, which would make that many quads.
    if (!(length / period <= 1e6))
        return;
    double position = 0;
    // Dashes alternate on and off, starting with on. For dashes {2, 1} and length 5: on 0–2, off
    // 2–3, on 3–5, clipped at the end.
    for (std::size_t i = 0;; ++i) {
        const double end = std::min(position + dashes[i % dashes.size()], length);
        if (i % 2 == 0)
            addSegment(p0 + d * position, p0 + d * end);
        if (end >= length)
            break;
        position = end;
    }
}

void GeometryGL::AddDashedLine(const Vec3& p0, const Vec3& p1, const QColor& colour, double width,
                               const Vec3& planeNormal, const std::vector<double>& dashes)
{
    AddDashedLine(p0, p1, colour, colour, width, planeNormal, dashes);
}

std::uint16_t GeometryGL::AddMeshVertex(const Vec3& p, const QColor& colour, float s, float t)
{
    setMode(ModeTriangles);
    const std::size_t index = std::size_t(vertexCount());
    // Indices are 16-bit. Past kMaxMeshVertices no vertex is added, and the last valid index is
    // returned.
    if (index >= kMaxMeshVertices) {
        TidewellLogger::instance().log(LogLevel::Error, "Too many vertices in one OpenGL mesh");
        return std::uint16_t(kMaxMeshVertices - 1);
    }
    // The normal is left zero: no shader of the surfaces reads it, and a
    // corner shared by several triangles has no one normal of its own.
    AddVertex(p, Vec3(), colour, s, t);
    return std::uint16_t(index);
}

void GeometryGL::AddMeshTriangle(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    setMode(ModeTriangles);
    // Indices are stored as given, with no check against the vertex count.
    m_indices.insert(m_indices.end(), {a, b, c});
}

void GeometryGL::ReserveMesh(std::size_t vertices, std::size_t triangles)
{
    m_vertices.reserve(m_vertices.size() + vertices * kFloatsPerVertex);
    m_indices.reserve(m_indices.size() + triangles * 3);
}

std::vector<float> GeometryGL::ExpandedVertices() const
{
    // Without indices the list is returned as it stands. Otherwise each indexed triangle is
    // written out in both windings, with its face normal filled in, as AddTriangle would.
    if (m_indices.empty())
        return m_vertices;
    std::vector<float> expanded;
    // Three indices become six vertices, hence twice the index count. Trailing indices that do not
    // make a full triple are skipped.
    expanded.reserve(m_indices.size() * 2 * kFloatsPerVertex);
    const auto position = [this](std::uint16_t i) {
        const float* f = &m_vertices[std::size_t(i) * kFloatsPerVertex];
        return Vec3(f[0], f[1], f[2]);
    };
    for (std::size_t k = 0; k + 2 < m_indices.size(); k += 3) {
        const std::uint16_t a = m_indices[k], b = m_indices[k + 1], c = m_indices[k + 2];
        const Vec3 n = view::Normalized((position(b) - position(a)).cross(position(c) - position(a)));
        for (const std::uint16_t i : {a, b, c, a, c, b}) {
            const auto begin = m_vertices.begin() + std::ptrdiff_t(std::size_t(i) * kFloatsPerVertex);
            expanded.insert(expanded.end(), begin, begin + kFloatsPerVertex);
            float* normal = &expanded[expanded.size() - kFloatsPerVertex + 3];
            normal[0] = float(n.x);
            normal[1] = float(n.y);
            normal[2] = float(n.z);
        }
    }
    return expanded;
}

unsigned GeometryGL::vertexBufferId() const
{
    return m_vertexBuffer ? m_vertexBuffer->bufferId() : 0;
}

bool GeometryGL::canFreeNow() const
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // True only with a current context that shares the one the objects were made in.
    return current != nullptr && m_context && QOpenGLContext::areSharing(current, m_context.data());
}

void GeometryGL::forgetContextWhenEmpty()
{
    // Once the piece holds neither object it leaves the live set and drops its context, so objects
    // made later can belong to another context.
    if (!m_texture && !m_vertexBuffer) {
        GLObjectKeeper::UntrackPiece(this);
        m_context.clear();
    }
}

void GeometryGL::SetTexture(const QImage& image, bool linear)
{
    CheckGLError();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // A linear texture of the same size takes the new texels where it is: the
    // textures of SPL maps, made anew for every result, had their memory
    // freed and taken again at each.
    if (linear && m_texture && m_texture->isCreated() && m_texture->mipLevels() == 1 && canFreeNow() &&
        m_texture->width() == image.width() && m_texture->height() == image.height()) {
        const QImage texels = image.convertToFormat(QImage::Format_RGBA8888);
        QOpenGLPixelTransferOptions options;
        options.setAlignment(1);
        m_texture->setData(0, QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, texels.constBits(), &options);
        CheckGLError();
        return;
    }
    // Otherwise the old texture is released, possibly through the keeper, and a new one is made. A
    // linear texture gets no mipmaps and linear filtering.
    ReleaseTexture();
    m_texture = std::make_unique<QOpenGLTexture>(
        image, linear ? QOpenGLTexture::DontGenerateMipMaps : QOpenGLTexture::GenerateMipMaps);
    m_texture->setWrapMode(QOpenGLTexture::ClampToEdge);
    if (linear && m_texture->isCreated())
        m_texture->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    if (context != nullptr) {
        // A context already set, for example by the vertex buffer, is kept, so both objects share
        // one owner.
        if (!m_context)
            m_context = context;
        GLObjectKeeper::TrackPiece(this);
        // Some drivers flag mipmap generation of odd sizes; that is no failure of ours.
        context->functions()->glGetError();
    }
    CheckGLError();
}

void GeometryGL::ReleaseTexture()
{
    if (!m_texture)
        return;
    // A texture that was never created holds no OpenGL object and may be dropped anywhere.
    if (canFreeNow() || !m_texture->isCreated()) {
        CheckGLError();
        m_texture.reset();
        CheckGLError();
    } else {
        GLObjectKeeper::Keep(m_context.data(), std::move(m_texture), nullptr);
    }
    forgetContextWhenEmpty();
}

void GeometryGL::Release()
{
    ReleaseTexture();
    if (m_vertexBuffer) {
        // With a sharing context current the buffer goes to the pool. Otherwise it waits in the
        // keeper until one is current.
        if (canFreeNow())
            GLObjectKeeper::Recycle(m_context.data(), std::move(m_vertexBuffer));
        else
            GLObjectKeeper::Keep(m_context.data(), nullptr, std::move(m_vertexBuffer));
    }
    forgetContextWhenEmpty();
}

void GeometryGL::Bind()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (context == nullptr || context->functions() == nullptr || m_vertices.empty())
        return;
    QOpenGLFunctions* gl = context->functions();
    CheckGLError();
    // The first Bind takes a recycled buffer or makes a new one. If creation fails, it returns
    // with nothing uploaded.
    if (!m_vertexBuffer) {
        std::unique_ptr<QOpenGLBuffer> buffer = GLObjectKeeper::TakeRecycled();
        if (!buffer) {
            buffer = std::make_unique<QOpenGLBuffer>(QOpenGLBuffer::VertexBuffer);
            if (!buffer->create())
                return;
        }
        m_vertexBuffer = std::move(buffer);
        m_verticesUploaded = false;
        if (!m_context)
            m_context = context;
        GLObjectKeeper::TrackPiece(this);
    }
    if (!m_vertexBuffer->bind())
        return;
    // The buffer keeps what it was given: the list goes to it again only
    // after the list grew, or in a context that does not see the buffer.
    const bool seesBuffer = m_context && QOpenGLContext::areSharing(context, m_context.data());
    if (!m_verticesUploaded || !seesBuffer) {
        m_vertexBuffer->allocate(m_vertices.data(), int(m_vertices.size() * sizeof(float)));
        // In a context that does not share the buffer, the list is uploaded again on every Bind.
        m_verticesUploaded = seesBuffer;
    }
    // Asked once per context, not once per piece drawn.
    static thread_local std::pair<const QOpenGLContext*, GLint> maxAttributes{nullptr, 0};
    if (maxAttributes.first != context) {
        maxAttributes = {context, 0};
        gl->glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes.second);
    }
    // Four attributes are set: position (3 floats at byte 0), normal (3 at byte 12), colour (4 at
    // byte 24) and texture coordinate (2 at byte 40), with a stride of 48 bytes.
    if (maxAttributes.second > 3) {
        const int stride = kFloatsPerVertex * int(sizeof(float));
        const int sizes[4] = {3, 3, 4, 2};
        const int offsets[4] = {0, 12, 24, 40};
        for (GLuint i = 0; i < 4; ++i) {
            gl->glEnableVertexAttribArray(i);
            gl->glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>(std::uintptr_t(offsets[i])));
        }
        // The attribute pointers keep referring to the buffer after it is unbound.
        m_vertexBuffer->release();
    } else {
        TidewellLogger::instance().log(LogLevel::Error, "System does not support enough vertex attributes");
    }
    CheckGLError();
}

} // namespace quanvel::opengl
