#pragma once

#include <QObject>

namespace quanvel {

// The toolkit-object base of every adapter: adapters connect model objects to
// the user interface through signals and slots, and some are owned by a
// toolkit parent. It adds nothing of its own.
class AdapterBase : public QObject
{
    Q_OBJECT

public:
    explicit AdapterBase(QObject* parent = nullptr);
    ~AdapterBase() override;
};

} // namespace quanvel
