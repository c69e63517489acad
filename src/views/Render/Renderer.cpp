#include "src/views/Render/Renderer.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/math/Transforms.h"
#include "src/views/Render/CheckGLError.h"
#include "src/views/Render/GLObjectKeeper.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/GeometryQP.h"
#include "src/views/Render/Shaders.h"
#include "src/views/Render/VenueView3D.h"

#include <QGenericMatrix>
#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>

#include <algorithm>
#include <chrono>

namespace quanvel::view {

namespace {

void logError(const char* text)
{
    TidewellLogger::instance().log(LogLevel::Error, text);
}

QMatrix4x4 toQt(const math::Mat4& m)
{
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = float(m[i]);
    return QMatrix4x4(values); // row by row
}

} // namespace

Renderer::Renderer(VenueView3D* view) : m_view(view) {}

Renderer::~Renderer() = default;

void Renderer::SetClearColor(const QColor& colour)
{
    if (colour != m_clearColor)
        m_clearColor = colour;
}

std::shared_ptr<QOpenGLShaderProgram> Renderer::makeProgram(const char* vertex, const char* fragment)
{
    auto program = std::make_shared<QOpenGLShaderProgram>();
    if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex)) {
        logError("Cannot add OpenGL vertex shader");
        return {};
    }
    if (!program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment)) {
        logError("Cannot add OpenGL fragment shader");
        return {};
    }
    program->bindAttributeLocation("vertex", 0);
    program->bindAttributeLocation("normal", 1);
    program->bindAttributeLocation("color", 2);
    program->bindAttributeLocation("texture", 3);
    if (!program->link()) {
        logError("Cannot link OpenGL shader");
        return {};
    }
    return program;
}

void Renderer::Initialize()
{
    initializeOpenGLFunctions();
    m_initialized = true;
    saveAttributes();

    auto setUp = [](const std::shared_ptr<QOpenGLShaderProgram>& program, std::initializer_list<int*> locations,
                    std::initializer_list<const char*> names) {
        if (!program) {
            logError("Shader was null");
            return;
        }
        if (!program->bind()) {
            logError("Unable to bind shader");
            return;
        }
        auto location = locations.begin();
        for (const char* name : names)
            **location++ = program->uniformLocation(name);
        program->setUniformValue("lightPos", QVector3D(0, 0, 70));
        program->release();
    };
    m_mainProgram = makeProgram(shaders::kMainVertex, shaders::kMainFragment);
    setUp(m_mainProgram, {&m_mainProj, &m_mainMv, &m_mainNormal, &m_mainLight, &m_mainColorMap},
          {"projMatrix", "mvMatrix", "normalMatrix", "lightPos", "colorMap"});
    m_lineProgram = makeProgram(shaders::kLineVertex, shaders::kLineFragment);
    setUp(m_lineProgram, {&m_lineProj, &m_lineMv, &m_lineNormal, &m_lineLight},
          {"projMatrix", "mvMatrix", "normalMatrix", "lightPos"});
}

void Renderer::UseShader(const std::shared_ptr<QOpenGLShaderProgram>& program)
{
    if (m_currentProgram != program && m_currentProgram)
        m_currentProgram->release();
    m_currentProgram = program;
    if (!program)
        return;
    const QMatrix4x4 projection = toQt(m_view->viewport().projection());
    if (program == m_mainProgram) {
        program->bind();
        program->setUniformValue(m_mainProj, projection);
    } else if (program == m_lineProgram) {
        program->bind();
        program->setUniformValue(m_lineProj, projection);
    } else {
        logError("Unknown OpenGL shader to process");
    }
}

void Renderer::Render(const std::vector<EntityPtr>& entities)
{
    opengl::CheckGLError();
    // Pieces dropped since the last paint free their objects now that a
    // context that shares them is current.
    opengl::GLObjectKeeper::FreeKept();
    if (!m_mainProgram) {
        logError("Shader was null");
        return;
    }
    RebuildEntities(entities);

    QPainter painter(m_view);
    painter.beginNativePainting();
    glClearColor(float(m_clearColor.redF()), float(m_clearColor.greenF()), float(m_clearColor.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    painter.endNativePainting();
    PainterPass(painter, entities, true);
    painter.beginNativePainting();

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    UseShader(m_mainProgram);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DoOpenGLPass(entities, false, false);
    DoOpenGLPass(entities, false, true);

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DoOpenGLPass(entities, true, false);
    DoOpenGLPass(entities, true, true);

    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // The next clear must reach the depth buffer too.
    glDepthMask(GL_TRUE);
    UseShader({});

    painter.endNativePainting();
    restoreAttributes();
    PainterPass(painter, entities, false);
    opengl::CheckGLError();
    painter.end();
}

void Renderer::RebuildEntities(const std::vector<EntityPtr>& entities)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const std::uint64_t viewId = m_view->uniqueId();
    // A failed rebuild is tried again in the next frame, which the view asks
    // for as the entity counts as drawn by none; one that keeps failing is
    // tried again only with frames that come for other reasons, so that it
    // does not keep the view painting.
    const auto rebuild = [viewId](Entity& entity) {
        entity.finishRebuild(entity.RebuildGeometry());
        if (!entity.isDirty() || entity.failedRebuilds() >= kRebuildTries)
            entity.MarkDrawnBy(viewId);
    };
    // Rebuilds that hand the graphics card much wait for the budget: those
    // of shown entities out of date longest first, so that under a stream of
    // results no map waits behind others that keep changing.
    std::vector<std::pair<Entity*, std::size_t>> budgeted;
    for (const EntityPtr& entity : entities) {
        if (!entity)
            continue;
        if (!entity->isDirty()) {
            entity->MarkDrawnBy(viewId);
            continue;
        }
        const std::size_t work = entity->RebuildWork();
        if (work == 0) {
            rebuild(*entity);
        } else if (!entity->isVisible()) {
            // Its rebuild waits until it is shown (showing it marks it dirty again).
            entity->MarkDrawnBy(viewId);
        } else {
            budgeted.emplace_back(entity.get(), work);
        }
    }
    std::stable_sort(budgeted.begin(), budgeted.end(), [](const auto& a, const auto& b) {
        return a.first->outOfDateSince() < b.first->outOfDateSince();
    });
    std::size_t spent = 0;
    bool anyWork = false;
    for (const auto& [entity, work] : budgeted) {
        const bool over = spent + work > m_budget.work || Clock::now() - start >= m_budget.time;
        // The first is made whatever it costs, so that each frame goes forward;
        // those left over stay dirty and undrawn, so the view paints again.
        if (anyWork && over)
            continue;
        anyWork = true;
        spent += work;
        rebuild(*entity);
    }
    m_lastFrameWork = spent;
}

void Renderer::DoOpenGLPass(const std::vector<EntityPtr>& entities, bool transparent, bool lines)
{
    const QMatrix4x4 v = toQt(m_view->viewport().camera().ViewMatrix());
    // Every piece is drawn with the same offset: set once for the pass, as a
    // change of state costs a software renderer more than many a draw.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0, 8);
    // Meshes hand their indices from memory: no index buffer may be bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Meshes are drawn with culling off, lists with it on; switched only
    // where the kind of piece changes.
    bool culling = true;
    for (const EntityPtr& entity : entities) {
        if (!entity || !entity->isVisible())
            continue;
        // The entity's colour map and matrices are set up for its first piece
        // this pass draws: most entities have nothing in most of the passes.
        bool begun = false;
        QOpenGLTexture* colorMap = nullptr;
        QMatrix4x4 m, mv;
        QMatrix3x3 normal;
        for (const GeometryPtr& geometry : entity->geometries()) {
            if (!geometry || geometry->transparent != transparent)
                continue;
            auto* piece = dynamic_cast<opengl::GeometryGL*>(geometry.get());
            if (!piece || piece->vertices().size() < opengl::GeometryGL::kFloatsPerVertex)
                continue;
            const int mode = piece->mode();
            if (mode != 1 && mode != 2 && mode != 4) {
                logError("Unsupported GL render mode in DoOpenGLPass");
                continue;
            }
            if ((mode == 1) != lines)
                continue;
            // Wide lines need their own program to set their matrices.
            if (mode == 1 && !m_lineProgram)
                continue;
            if (!begun) {
                begun = true;
                colorMap = entity->ColorMapTexture();
                if (colorMap) {
                    colorMap->bind(1);
                    m_mainProgram->setUniformValue(m_mainColorMap, 1);
                }
                m = toQt(entity->transform());
                mv = v * m;
                normal = m.normalMatrix();
            }
            piece->Bind();
            QOpenGLTexture* texture = piece->texture();
            if (texture)
                texture->bind(0);
            if (mode == 2 || mode == 4) {
                m_mainProgram->setUniformValue(m_mainMv, mv);
                m_mainProgram->setUniformValue(m_mainNormal, normal);
                if (piece->isMesh() != !culling) {
                    culling = !piece->isMesh();
                    if (culling)
                        glEnable(GL_CULL_FACE);
                    else
                        glDisable(GL_CULL_FACE);
                }
                if (piece->isMesh())
                    glDrawElements(GLenum(mode), GLsizei(piece->drawnIndices().size()), GL_UNSIGNED_SHORT,
                                   piece->drawnIndices().data());
                else
                    glDrawArrays(GLenum(mode), 0, piece->vertexCount());
            } else {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                UseShader(m_lineProgram);
                QMatrix4x4 nearer;
                nearer.translate(0, 0, 0.01f);
                m_lineProgram->setUniformValue(m_lineMv, nearer * v * m);
                const Viewport& viewport = m_view->viewport();
                const float sizes[9] = {0, float(viewport.windowWidth()), 0, 0, float(viewport.windowHeight()), 0, 0, 0, 0};
                m_lineProgram->setUniformValue(m_lineNormal, QMatrix3x3(sizes));
                glLineWidth(float(piece->lineWidth()));
                glDrawArrays(GL_TRIANGLES, 0, piece->vertexCount());
                UseShader(m_mainProgram);
                if (!transparent) {
                    glDisable(GL_BLEND);
                    glDepthMask(GL_TRUE);
                }
            }
            if (texture)
                texture->release(0);
        }
        if (colorMap) {
            m_mainProgram->setUniformValue(m_mainColorMap, 0);
            colorMap->release(1);
        }
    }
    if (!culling)
        glEnable(GL_CULL_FACE);
    glPolygonOffset(0, 0);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::PainterPass(QPainter& painter, const std::vector<EntityPtr>& entities, bool under)
{
    for (const EntityPtr& entity : entities) {
        if (!entity || !entity->isVisible() || entity->isDirty())
            continue;
        opengl::CheckGLError();
        for (const GeometryPtr& geometry : entity->geometries()) {
            auto* piece = dynamic_cast<qpainter::GeometryQP*>(geometry.get());
            if (!piece || piece->overlay == under)
                continue;
            opengl::CheckGLError();
            piece->Bind();
            piece->Draw(painter);
            opengl::CheckGLError();
        }
        opengl::CheckGLError();
    }
}

void Renderer::saveAttributes()
{
    GLint count = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    m_savedAttributes.assign(std::size_t(std::max(count, 0)), {});
    for (GLuint i = 0; i < m_savedAttributes.size(); ++i) {
        AttributeState& s = m_savedAttributes[i];
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.enabled);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &s.size);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &s.type);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &s.normalized);
        glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &s.stride);
        glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &s.pointer);
    }
}

void Renderer::restoreAttributes()
{
    for (GLuint i = 0; i < m_savedAttributes.size(); ++i) {
        const AttributeState& s = m_savedAttributes[i];
        glVertexAttribPointer(i, s.size, GLenum(s.type), GLboolean(s.normalized), s.stride, s.pointer);
        if (s.enabled)
            glEnableVertexAttribArray(i);
        else
            glDisableVertexAttribArray(i);
    }
}

void Renderer::ReleaseContext(const std::vector<EntityPtr>&)
{
    opengl::GLObjectKeeper::ContextGoing(QOpenGLContext::currentContext());
}

} // namespace quanvel::view
