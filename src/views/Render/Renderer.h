#pragma once

#include "src/views/Render/Entity.h"

#include <QColor>
#include <QOpenGLFunctions>

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

class QOpenGLShaderProgram;
class QPainter;

namespace quanvel::view {

class VenueView3D;

// Draws one view's entity list into its context: clear, painter pieces under
// the scene, four OpenGL passes (opaque surfaces, opaque lines, transparent
// surfaces, transparent lines) and painter pieces over the scene.
//
// Entities whose rebuild hands the graphics card much (SPL maps: meshes and
// textures) are rebuilt within a budget per frame, the shown ones that have
// been out of date longest first: when hundreds of maps take their results at
// once, one frame building them all would hold the window up for seconds, and
// under a stream of results a map must not wait behind others that keep
// changing. Those left over stay dirty and are
// not counted as drawn by the view, which so paints again on its next tick;
// meanwhile each shows what it showed before. Hidden ones are rebuilt only
// once they are shown.
class Renderer : protected QOpenGLFunctions
{
public:
    struct RebuildBudget
    {
        // Entity rebuild work (Entity::RebuildWork) per frame; the first
        // rebuild of a frame is made whatever its size, so that each frame
        // goes forward.
        std::size_t work;
        // No further such rebuild once the frame's rebuilds took this long.
        std::chrono::milliseconds time;
    };
    // Some fifty maps of 30 m x 20 m at 1 m (about 2,000 vertices, indices
    // and texels each), fewer once their rebuilds took 8 ms, as on a software
    // renderer: a frame that draws many maps then takes little longer than
    // drawing them.
    static constexpr RebuildBudget kDefaultRebuildBudget{100000, std::chrono::milliseconds(8)};
    // Frames a failing rebuild asks for before it waits for a change or a
    // frame that comes for another reason.
    static constexpr int kRebuildTries = 3;

    explicit Renderer(VenueView3D* view);
    virtual ~Renderer();

    // With the view's context current.
    void Initialize();
    void SetClearColor(const QColor& colour);
    void Render(const std::vector<EntityPtr>& entities);
    // The view's context is about to go: frees what was made in it.
    void ReleaseContext(const std::vector<EntityPtr>& entities);

    void SetRebuildBudget(const RebuildBudget& budget) { m_budget = budget; }
    const RebuildBudget& rebuildBudget() const { return m_budget; }
    // The work of the rebuilds the last frame made.
    std::size_t lastFrameWork() const { return m_lastFrameWork; }

    bool isInitialized() const { return m_initialized; }
    bool hasPrograms() const { return m_mainProgram && m_lineProgram; }

private:
    struct AttributeState
    {
        GLint enabled = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0;
        void* pointer = nullptr;
    };

    std::shared_ptr<QOpenGLShaderProgram> makeProgram(const char* vertex, const char* fragment);
    void UseShader(const std::shared_ptr<QOpenGLShaderProgram>& program);
    void RebuildEntities(const std::vector<EntityPtr>& entities);
    void DoOpenGLPass(const std::vector<EntityPtr>& entities, bool transparent, bool lines);
    void PainterPass(QPainter& painter, const std::vector<EntityPtr>& entities, bool under);
    void saveAttributes();
    void restoreAttributes();

    VenueView3D* m_view;
    std::shared_ptr<QOpenGLShaderProgram> m_mainProgram;
    int m_mainProj = -1, m_mainMv = -1, m_mainNormal = -1, m_mainLight = -1, m_mainColorMap = -1;
    std::shared_ptr<QOpenGLShaderProgram> m_lineProgram;
    int m_lineProj = -1, m_lineMv = -1, m_lineNormal = -1, m_lineLight = -1;
    std::shared_ptr<QOpenGLShaderProgram> m_currentProgram;
    bool m_initialized = false;
    QColor m_clearColor{20, 20, 20, 255};
    std::vector<AttributeState> m_savedAttributes;
    RebuildBudget m_budget = kDefaultRebuildBudget;
    std::size_t m_lastFrameWork = 0;
};

} // namespace quanvel::view
