#pragma once

#include <QOpenGLContext>
#include <QPointer>

#include <memory>

class QOpenGLBuffer;
class QOpenGLContext;
class QOpenGLTexture;

namespace quanvel::opengl {

class GeometryGL;

// Buffers and textures may only be deleted while a context that shares them is
// current; otherwise the driver keeps them for the life of the context. Pieces
// dropped outside a paint hand their objects here, and the next paint of a
// view whose context shares them (or that view's context going away) frees
// them. Live pieces are known too, so that a dying context takes its objects
// with it instead of leaving pieces that point into a deleted context.
// User-interface thread only.
namespace GLObjectKeeper {

// Keeps objects created in creator until a sharing context is current.
void Keep(QOpenGLContext* creator, std::unique_ptr<QOpenGLTexture> texture,
          std::unique_ptr<QOpenGLBuffer> buffer);

// Frees every kept object that the current context shares; returns how many
// objects were freed.
int FreeKept();

// With context current and about to be destroyed: frees what is kept for it,
// releases every live piece whose objects it created and frees the recycled
// buffers it made.
void ContextGoing(QOpenGLContext* context);

// How many objects wait to be freed.
int KeptCount();

// With a context current that shares creator's objects: keeps the buffer of
// a released piece, emptied, for the next piece that needs one. A driver may
// take longer to delete a buffer the more buffers it holds, and a selection
// or an undo drops and makes pieces by the hundred. Beyond a bound the buffer
// is deleted.
void Recycle(QOpenGLContext* creator, std::unique_ptr<QOpenGLBuffer> buffer);

// A recycled buffer that the current context sees, or none.
std::unique_ptr<QOpenGLBuffer> TakeRecycled();

// How many buffers wait to be used again.
int RecycledCount();

void TrackPiece(GeometryGL* piece);
void UntrackPiece(GeometryGL* piece);

} // namespace GLObjectKeeper
} // namespace quanvel::opengl
