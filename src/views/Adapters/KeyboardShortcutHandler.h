#pragma once

#include "src/views/Adapters/AdapterBase.h"

#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

#include <functional>
#include <vector>

namespace quanvel {

// Registers a work tab's keyboard shortcuts. The shortcuts are children of the
// tab widget, which owns and deletes them; the handler keeps only their list.
// They take their keys anywhere in the tab's window, except an arrow key that
// the focused control moves within (a field, a spin box, a slider, a closed
// list): that reaches the control.
class KeyboardShortcutHandler : public AdapterBase
{
    Q_OBJECT

public:
    // The parent must be a widget (the tab); otherwise construction throws.
    explicit KeyboardShortcutHandler(QObject* parent);
    ~KeyboardShortcutHandler() override;

    // False, with an error logged, for an empty key or task and for a key this
    // handler already has; the first registration of a key stays.
    bool add(const QKeySequence& key, std::function<void()> task);

    const std::vector<QPointer<QShortcut>>& shortcuts() const { return m_shortcuts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Guarded: the tab deletes the shortcuts, possibly before the handler.
    std::vector<QPointer<QShortcut>> m_shortcuts;
};

} // namespace quanvel
