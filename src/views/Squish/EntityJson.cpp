/*
 * Turns a drawn entity into a JSON object: id, name and flags; for each OpenGL geometry its
 * expanded vertices with local and world position, normal and colour; then its world position, its
 * heading in degrees and, for a quad entity, its listener height. World values come from the
 * entity transform applied as a projective 4×4 matrix by transformed. Geometries of other types
 * are left out of "geos".
 */
#include "src/views/Squish/EntityJson.h"

#include "src/views/Render/Entity.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/QuadEntity.h"

#include <QJsonArray>
#include <QString>

#include <cmath>
#include <memory>

namespace quanvel {

namespace {

// Degrees in one radian, 180/π, turning the atan2 heading into degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;

// M · (x, y, z, 1), each of the first three rows divided by the fourth.
math::Vec3 transformed(const math::Mat4& m, double x, double y, double z)
{
    auto row = [&](int r) { return m(r, 0) * x + m(r, 1) * y + m(r, 2) * z + m(r, 3); };
    // With an affine transform the fourth row is (0, 0, 0, 1), so w = 1 and the division changes
    // nothing.
    const double w = row(3);
    return {row(0) / w, row(1) / w, row(2) / w};
}

QJsonObject xyz(double x, double y, double z)
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("z"), z}};
}

QJsonObject xyz(const math::Vec3& v)
{
    return xyz(v.x, v.y, v.z);
}

QString hex(int value)
{
    return QString::number(value, 16);
}

QJsonObject colour(float r, float g, float b, float a)
{
    // Channels scale to 0–255 by truncation: 0.5 gives int(127.5) = 127, written 7f in both hex
    // fields; hexa adds alpha last.
    const int ir = int(255 * r), ig = int(255 * g), ib = int(255 * b), ia = int(255 * a);
    return {{QStringLiteral("r"), r},
            {QStringLiteral("g"), g},
            {QStringLiteral("b"), b},
            {QStringLiteral("a"), a},
            {QStringLiteral("ir"), ir},
            {QStringLiteral("ig"), ig},
            {QStringLiteral("ib"), ib},
            {QStringLiteral("ia"), ia},
            {QStringLiteral("hex"), QStringLiteral("#%1%2%3").arg(hex(ir), hex(ig), hex(ib))},
            {QStringLiteral("hexa"), QStringLiteral("#%1%2%3%4").arg(hex(ir), hex(ig), hex(ib), hex(ia))}};
}

QJsonObject geometryToJson(const opengl::GeometryGL& geometry, const math::Mat4& m)
{
    QJsonArray vertices;
    // A mesh is listed as the triangles it draws, each in both windings.
    const std::vector<float> v = geometry.ExpandedVertices();
    // Steps one whole vertex at a time; a trailing run shorter than kFloatsPerVertex floats is not
    // listed. Floats 0–2 are position, 3–5 the normal, 6–9 the RGBA colour.
    for (std::size_t i = 0; i + opengl::GeometryGL::kFloatsPerVertex <= v.size();
         i += opengl::GeometryGL::kFloatsPerVertex) {
        const float* f = &v[i];
        vertices.append(QJsonObject{{QStringLiteral("localpos"), xyz(f[0], f[1], f[2])},
                                    {QStringLiteral("worldpos"), xyz(transformed(m, f[0], f[1], f[2]))},
                                    {QStringLiteral("norm"), xyz(f[3], f[4], f[5])},
                                    {QStringLiteral("col"), colour(f[6], f[7], f[8], f[9])}});
    }
    // Cast to qint64 so the id goes in as a whole JSON number.
    return {{QStringLiteral("vertexBufferId"), qint64(geometry.vertexBufferId())},
            {QStringLiteral("vertices"), vertices}};
}

} // namespace

QJsonObject entityToJson(const view::Entity& entity)
{
    const math::Mat4& m = entity.transform();
    QJsonArray geos;
    for (const view::GeometryPtr& geometry : entity.geometries())
        if (auto gl = std::dynamic_pointer_cast<opengl::GeometryGL>(geometry))
            geos.append(geometryToJson(*gl, m));

    // The images of the local origin and of the unit point on local x; their difference gives the
    // heading.
    const math::Vec3 pos = transformed(m, 0, 0, 0);
    const math::Vec3 ahead = transformed(m, 1, 0, 0);
    // yaw is atan2 of that difference in the x–y plane: a turn of 90° about z sends (1, 0, 0) to
    // pos + (0, 1, 0), giving 90.
    QJsonObject object{{QStringLiteral("id"), qint64(entity.uniqueId())},
                       {QStringLiteral("name"), QString::fromStdString(entity.name())},
                       {QStringLiteral("transparent"), entity.isTransparent()},
                       {QStringLiteral("visible"), entity.isVisible()},
                       {QStringLiteral("locked"), entity.isLocked()},
                       {QStringLiteral("selected"), entity.isSelected()},
                       {QStringLiteral("geos"), geos},
                       {QStringLiteral("pos"), xyz(pos)},
                       {QStringLiteral("yaw"), std::atan2(ahead.y - pos.y, ahead.x - pos.x) * kDegreesPerRadian}};
    // Only a quad entity adds the two listener keys; other entities omit them.
    if (const auto* quad = dynamic_cast<const view::QuadEntity*>(&entity)) {
        object.insert(QStringLiteral("listenerHeight"), quad->listenerHeight());
        object.insert(QStringLiteral("listenerHeightEnabled"), quad->isListenerHeightEnabled());
    }
    return object;
}

} // namespace quanvel
