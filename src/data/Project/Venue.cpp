/*
 * Creates a named root node once, and empties it by removing the first child until none remain.
 */
#include "src/data/Project/Venue.h"

namespace quanvel {

Venue::Venue(QObject* parent) : QObject(parent), root_(makeNode<Node>())
{
    root_->setName("Venue root");
}

Venue::~Venue() = default;

void Venue::removeAllNodes()
{
    while (root_->childCount() > 0)
        root_->removeChild(0);
}

} // namespace quanvel
