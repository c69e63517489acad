#pragma once

#include <QFont>
#include <QString>

namespace quanvel {

// The face named, at the size given, where the face the system resolves the
// name to gives every glyph one advance width; otherwise a monospaced face of
// the system at that size. Font matching may stand in a face of another name (or a
// proportional one) for a family that is not installed, and may resolve to a
// monospaced face that it does not mark as fixed pitch: what counts is the
// glyphs' widths.
QFont monospacedFont(const QString& family, int pointSize);

// Whether "iiii" and "WWWW" are equally wide in the face the font resolves to.
bool showsOneAdvanceWidth(const QFont& font);

} // namespace quanvel
