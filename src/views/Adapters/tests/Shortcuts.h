#pragma once

// A work tab's shortcut activated as its keys activate it, without a shown
// window to send them to.

#include "src/views/Adapters/ModelAdapter.h"

#include <QKeySequence>
#include <QShortcut>

#include <gtest/gtest.h>

namespace quanvel::test {

inline void pressShortcut(const ModelAdapter& adapter, QKeySequence::StandardKey keys)
{
    for (const auto& shortcut : adapter.Shortcuts().shortcuts())
        if (shortcut && shortcut->key() == QKeySequence(keys)) {
            emit shortcut->activated();
            return;
        }
    ADD_FAILURE() << "no shortcut for " << QKeySequence(keys).toString().toStdString();
}

} // namespace quanvel::test
