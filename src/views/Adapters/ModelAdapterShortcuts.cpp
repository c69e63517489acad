// The keys of a work tab. Standard actions take this platform's own key for
// them; zoom in takes Ctrl+= and Ctrl++ instead, since the standard zoom-in
// key is not the same on every keyboard layout.
#include "src/views/Adapters/ModelAdapter.h"

#include <QKeySequence>

namespace quanvel {

namespace {
// NudgeSelected directions.
constexpr int kRight = 0;
constexpr int kUp = 1;
constexpr int kLeft = 2;
constexpr int kDown = 3;
} // namespace

void ModelAdapter::RegisterShortcuts()
{
    // A key taken twice is refused with a log line and keeps its first task.
    shortcuts.add(QKeySequence(QKeySequence::SelectAll), [this] { SelectAll(); });
    shortcuts.add(QKeySequence(Qt::CTRL + Qt::Key_Equal), [this] { ZoomIn(); });
    shortcuts.add(QKeySequence(Qt::CTRL + Qt::Key_Plus), [this] { ZoomIn(); });
    shortcuts.add(QKeySequence(QKeySequence::ZoomOut), [this] { ZoomOut(); });

    const struct
    {
        Qt::Key key;
        int direction;
    } arrows[] = {{Qt::Key_Left, kLeft}, {Qt::Key_Right, kRight}, {Qt::Key_Up, kUp}, {Qt::Key_Down, kDown}};
    for (const auto& arrow : arrows) {
        const int direction = arrow.direction;
        shortcuts.add(QKeySequence(arrow.key), [this, direction] { NudgeSelected(direction, false); });
        shortcuts.add(QKeySequence(Qt::CTRL + arrow.key), [this, direction] { NudgeSelected(direction, true); });
    }

    shortcuts.add(QKeySequence(QKeySequence::Cut), [this] { CutSelected(); });
    shortcuts.add(QKeySequence(QKeySequence::Copy), [this] { CopySelected(false, 0); });
    shortcuts.add(QKeySequence(QKeySequence::Paste), [this] { Paste(); });
}

} // namespace quanvel
