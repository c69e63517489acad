/*
 * The parent is passed to QObject, which deletes this adapter along with that parent.
 */
#include "src/views/Adapters/AdapterBase.h"

namespace quanvel {

AdapterBase::AdapterBase(QObject* parent) : QObject(parent) {}

AdapterBase::~AdapterBase() = default;

} // namespace quanvel
