/*
 * Holds OpenGL textures and buffers that their pieces let go of while no sharing context was
 * current, a bounded pool of emptied vertex buffers, and the set of GeometryGL pieces that hold
 * objects. Keep queues objects and FreeKept deletes those the current context shares. Recycle and
 * TakeRecycled pass emptied buffers from released pieces to new ones. ContextGoing clears all
 * three lists for a context about to be destroyed. Each list is a function-local static, made on
 * first use.
 */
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
    // A QPointer reads null once its context is deleted, so a dead creator is never handed to
    // areSharing.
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

// Enough for the pieces of a large venue's selection to change hands; an
// empty buffer holds no vertices, only the driver's record of it.
constexpr std::size_t kMaxRecycled = 32768;

struct Recycled
{
    QPointer<QOpenGLContext> creator;
    std::unique_ptr<QOpenGLBuffer> buffer;
};

std::vector<Recycled>& recycled()
{
    static std::vector<Recycled> list;
    return list;
}

int objectCount(const Kept& k)
{
    return (k.texture ? 1 : 0) + (k.buffer ? 1 : 0);
}

} // namespace

void Keep(QOpenGLContext* creator, std::unique_ptr<QOpenGLTexture> texture, std::unique_ptr<QOpenGLBuffer> buffer)
{
    // Empty hand-ins add no entry, so KeptCount counts real objects only.
    if (!texture && !buffer)
        return;
    kept().push_back({creator, std::move(texture), std::move(buffer)});
}

int FreeKept()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current == nullptr)
        return 0;
    // Matching entries move to a local list first, so all of them are destroyed in one place,
    // between the two error checks, while the sharing context is current.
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
    // Deleting the context's objects needs that very context current; otherwise nothing is done.
    if (context == nullptr || QOpenGLContext::currentContext() != context)
        return;
    FreeKept();
    // The pieces are collected first because Release can call UntrackPiece, which erases from the
    // set being walked.
    std::vector<GeometryGL*> made;
    for (GeometryGL* piece : livePieces())
        if (piece->glContext() == context)
            made.push_back(piece);
    for (GeometryGL* piece : made)
        piece->Release();
    auto& pool = recycled();
    // Buffers of this context, and those whose creator is already gone, are dropped here while the
    // context is current.
    pool.erase(std::remove_if(pool.begin(), pool.end(),
                              [context](const Recycled& r) { return !r.creator || r.creator == context; }),
               pool.end());
}

void Recycle(QOpenGLContext* creator, std::unique_ptr<QOpenGLBuffer> buffer)
{
    if (!buffer)
        return;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current == nullptr || creator == nullptr || !QOpenGLContext::areSharing(current, creator) ||
        !buffer->isCreated() || recycled().size() >= kMaxRecycled)
        return; // deleted here, or left to the driver with its context
    CheckGLError();
    if (buffer->bind()) {
        // A size of zero leaves the buffer holding no vertex memory while it waits in the pool.
        buffer->allocate(0);
        buffer->release();
    }
    CheckGLError();
    recycled().push_back({creator, std::move(buffer)});
}

std::unique_ptr<QOpenGLBuffer> TakeRecycled()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current == nullptr)
        return nullptr;
    auto& pool = recycled();
    // Searched from the newest. std::next(it).base() is the forward iterator of the same element,
    // so erase removes exactly the entry taken.
    for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
        if (!it->creator || !QOpenGLContext::areSharing(current, it->creator.data()) || !it->buffer->isCreated())
            continue;
        std::unique_ptr<QOpenGLBuffer> buffer = std::move(it->buffer);
        pool.erase(std::next(it).base());
        return buffer;
    }
    return nullptr;
}

int RecycledCount()
{
    return static_cast<int>(recycled().size());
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
