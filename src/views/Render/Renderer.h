#pragma once

#include "src/views/Render/Entity.h"

#include <QColor>
#include <QOpenGLFunctions>

#include <memory>
#include <vector>

class QOpenGLShaderProgram;
class QPainter;

namespace quanvel::view {

class VenueView3D;

// Draws one view's entity list into its context: clear, painter pieces under
// the scene, four OpenGL passes (opaque surfaces, opaque lines, transparent
// surfaces, transparent lines) and painter pieces over the scene.
class Renderer : protected QOpenGLFunctions
{
public:
    explicit Renderer(VenueView3D* view);
    virtual ~Renderer();

    // With the view's context current.
    void Initialize();
    void SetClearColor(const QColor& colour);
    void Render(const std::vector<EntityPtr>& entities);
    // The view's context is about to go: frees what was made in it.
    void ReleaseContext(const std::vector<EntityPtr>& entities);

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
};

} // namespace quanvel::view
