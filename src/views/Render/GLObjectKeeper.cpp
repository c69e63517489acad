#include "src/views/Render/GLObjectKeeper.h"

#include "src/views/Render/CheckGLError.h"
#include "src/views/Render/GeometryGL.h"

#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLTexture>

#include <algorithm>
#include <set>
#include <vector>

namespace quanvel::opengl::GLObjectKeeper {

namespace {

struct Kept
{
    QPointer<QOpenGLContext> creator;
    std::unique_ptr<QOpenGLTexture> texture;
    std::unique_ptr<QOpenGLBuffer> buffer;
};

std::vector<Kept>& kept()
{
    static std::vector<Kept> list;
    return list;
}

std::set<GeometryGL*>& livePieces()
{
    static std::set<GeometryGL*> pieces;
    return pieces;
}

int objectCount(const Kept& k)
{
    return (k.texture ? 1 : 0) + (k.buffer ? 1 : 0);
}

} // namespace

void Keep(QOpenGLContext* creator, std::unique_ptr<QOpenGLTexture> texture, std::unique_ptr<QOpenGLBuffer> buffer)
{
    if (!texture && !buffer)
        return;
    kept().push_back({creator, std::move(texture), std::move(buffer)});
}

int FreeKept()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current == nullptr)
        return 0;
    std::vector<Kept> toFree;
    auto& list = kept();
    for (auto it = list.begin(); it != list.end();) {
        if (it->creator && QOpenGLContext::areSharing(current, it->creator.data())) {
            toFree.push_back(std::move(*it));
            it = list.erase(it);
        } else {
            ++it;
        }
    }
    int freed = 0;
    CheckGLError();
    for (Kept& k : toFree)
        freed += objectCount(k);
    toFree.clear(); // deletes them with a sharing context current
    CheckGLError();
    return freed;
}

void ContextGoing(QOpenGLContext* context)
{
    if (context == nullptr || QOpenGLContext::currentContext() != context)
        return;
    FreeKept();
    std::vector<GeometryGL*> made;
    for (GeometryGL* piece : livePieces())
        if (piece->glContext() == context)
            made.push_back(piece);
    for (GeometryGL* piece : made)
        piece->Release();
}

int KeptCount()
{
    int count = 0;
    for (const Kept& k : kept())
        count += objectCount(k);
    return count;
}

void TrackPiece(GeometryGL* piece)
{
    livePieces().insert(piece);
}

void UntrackPiece(GeometryGL* piece)
{
    livePieces().erase(piece);
}

} // namespace quanvel::opengl::GLObjectKeeper
