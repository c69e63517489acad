#pragma once

#include "src/data/Scene/Node.h"

#include <QObject>

namespace quanvel {

// The project's venue: a plain root node, never replaced, whose children are
// the surfaces and the loudspeaker arrays.
class Venue : public QObject
{
    Q_OBJECT

public:
    explicit Venue(QObject* parent = nullptr);
    ~Venue() override;

    const std::shared_ptr<Node>& root() const { return root_; }

    // Removes the root's children one by one from the first, each with its
    // detach call, so the engine forgets them.
    void removeAllNodes();

private:
    std::shared_ptr<Node> root_;
};

} // namespace quanvel
