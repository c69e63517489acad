/*
 * Attaches a work tab's shortcuts. The constructor checks that the parent is a widget and filters
 * its events; add creates each QShortcut on the tab, rejecting empty and repeated keys.
 * eventFilter lets arrow keys reach a control that moves within itself.
 */
#include "src/views/Adapters/KeyboardShortcutHandler.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quanvel {
namespace {
constexpr const char* kSource = "src/views/Adapters/KeyboardShortcutHandler";

// Runs before AdapterBase is constructed, so a non-widget parent fails before the filter is
// installed.
QObject* checkedWidget(QObject* parent)
{
    try {
        CheckAlloc(qobject_cast<QWidget*>(parent));
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "KeyboardShortcutHandler", 24);
        // Logged here, then thrown again as std::runtime_error with the same message.
        throw std::runtime_error(e.what());
    }
    return parent;
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Controls that move within themselves with the arrow keys: a text cursor, a
// value's step, a closed list's choice.
bool movesWithArrows(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget);
}
} // namespace

KeyboardShortcutHandler::KeyboardShortcutHandler(QObject* parent) : AdapterBase(checkedWidget(parent))
{
    // Before a key runs a shortcut, the focused widget and then its parents
    // are asked whether they take it themselves; the tab answers for the
    // controls inside it.
    parent->installEventFilter(this);
}

KeyboardShortcutHandler::~KeyboardShortcutHandler() = default;

bool KeyboardShortcutHandler::add(const QKeySequence& key, std::function<void()> task)
{
    if (key.isEmpty() || !task) {
        TidewellLogger::instance().logException(std::logic_error("shortcutKey or task was not specified"), kSource,
                                                "add", 47);
        return false;
    }
    // Shortcuts the tab has already deleted are null and are skipped, so their keys can be
    // registered again.
    const bool taken = std::any_of(m_shortcuts.begin(), m_shortcuts.end(),
                                   [&](const QPointer<QShortcut>& s) { return s && s->key() == key; });
    if (taken) {
        TidewellLogger::instance().logException(std::logic_error("QShortcut has already been assigned"), kSource,
                                                "add", 56);
        return false;
    }
    // parent() is the tab widget, which becomes the shortcut's owner.
    auto* shortcut = new QShortcut(qobject_cast<QWidget*>(parent()));
    shortcut->setKey(key);
    // The task runs with this handler as context, so its connection goes when the handler is
    // destroyed.
    connect(shortcut, &QShortcut::activated, this, std::move(task));
    m_shortcuts.push_back(shortcut);
    return true;
}

bool KeyboardShortcutHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is dropped, so Ctrl+Left pressed on the keypad matches a registered
        // Ctrl+Left.
        const QKeySequence keys(int(key->modifiers() & ~Qt::KeypadModifier) | key->key());
        const bool ours = std::any_of(m_shortcuts.begin(), m_shortcuts.end(),
                                      [&](const QPointer<QShortcut>& s) { return s && s->key() == keys; });
        // Accepting the override makes Qt deliver the key to the focused control as a key press
        // instead of running the shortcut.
        if (ours && isArrow(key->key()) && movesWithArrows(QApplication::focusWidget())) {
            event->accept();
            return true;
        }
    }
    // Every other event goes on to the base filter.
    return AdapterBase::eventFilter(watched, event);
}

} // namespace quanvel
