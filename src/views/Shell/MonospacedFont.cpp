/*
 * Chooses a font whose glyphs all share one advance width. Candidates are tried in order: the
 * named family, the platform fixed font, the generic "monospace" family, then each installed
 * fixed-pitch family. Every candidate is judged by measuring text, not by its pitch flag.
 */
#include "src/views/Shell/MonospacedFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace quanvel {

namespace {

QFont typewriter(const QString& family, int pointSize)
{
    QFont font(family, pointSize, QFont::Normal);
    // The hint and the fixed-pitch flag steer matching toward a monospaced substitute when the
    // family is missing.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

bool showsOneAdvanceWidth(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // In a proportional face "iiii" is far narrower than "WWWW", so equal widths mean one advance
    // width; the comparison is exact.
    return metrics.horizontalAdvance(QStringLiteral("iiii")) == metrics.horizontalAdvance(QStringLiteral("WWWW"));
}

QFont monospacedFont(const QString& family, int pointSize)
{
    const QFont named = typewriter(family, pointSize);
    if (showsOneAdvanceWidth(named))
        return named;
    // The platform's fixed font (the offscreen platform has none), then
    // fontconfig's generic name, then any face the database calls fixed pitch.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system font arrives with its own size and weight; both are overridden to match the other
    // candidates.
    fixed.setPointSize(pointSize);
    fixed.setWeight(QFont::Normal);
    if (showsOneAdvanceWidth(fixed))
        return fixed;
    const QFont generic = typewriter(QStringLiteral("monospace"), pointSize);
    if (showsOneAdvanceWidth(generic))
        return generic;
    const QFontDatabase database;
    for (const QString& candidate : database.families())
        if (database.isFixedPitch(candidate) && showsOneAdvanceWidth(typewriter(candidate, pointSize)))
            return typewriter(candidate, pointSize);
    // When no candidate passes, the named font comes back even though it is not monospaced.
    return named;
}

} // namespace quanvel
