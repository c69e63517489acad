#include "src/views/Adapters/KeyboardShortcutHandler.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/TidewellLogger.h"

#include <QWidget>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quanvel {
namespace {
constexpr const char* kSource = "src/views/Adapters/KeyboardShortcutHandler";

QObject* checkedWidget(QObject* parent)
{
    try {
        CheckAlloc(qobject_cast<QWidget*>(parent));
    } catch (const std::exception& e) {
        TidewellLogger::instance().logException(e, kSource, "KeyboardShortcutHandler", 24);
        throw std::runtime_error(e.what());
    }
    return parent;
}
} // namespace

KeyboardShortcutHandler::KeyboardShortcutHandler(QObject* parent) : AdapterBase(checkedWidget(parent)) {}

KeyboardShortcutHandler::~KeyboardShortcutHandler() = default;

bool KeyboardShortcutHandler::add(const QKeySequence& key, std::function<void()> task)
{
    if (key.isEmpty() || !task) {
        TidewellLogger::instance().logException(std::logic_error("shortcutKey or task was not specified"), kSource,
                                                "add", 47);
        return false;
    }
    const bool taken = std::any_of(m_shortcuts.begin(), m_shortcuts.end(),
                                   [&](const QPointer<QShortcut>& s) { return s && s->key() == key; });
    if (taken) {
        TidewellLogger::instance().logException(std::logic_error("QShortcut has already been assigned"), kSource,
                                                "add", 56);
        return false;
    }
    auto* shortcut = new QShortcut(qobject_cast<QWidget*>(parent()));
    shortcut->setKey(key);
    connect(shortcut, &QShortcut::activated, this, std::move(task));
    m_shortcuts.push_back(shortcut);
    return true;
}

} // namespace quanvel
