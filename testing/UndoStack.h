#pragma once

#include "src/data/Undo/UndoManager.h"

#include <QUndoStack>

namespace quanvel::test {

// The application's one undo stack, which every edit under test lands on.
inline QUndoStack& stack()
{
    return *UndoManager::Instance().Stack();
}

} // namespace quanvel::test
