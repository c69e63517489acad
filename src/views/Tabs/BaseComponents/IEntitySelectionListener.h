#pragma once

#include "src/views/Tabs/BaseComponents/EntityListTypes.h"

#include <vector>

namespace quanvel {

// Told by the entity list when the user changed its selection (never for a
// selection the model pushed into it).
class IEntitySelectionListener
{
public:
    virtual ~IEntitySelectionListener() = default;
    virtual void onEntitiesSelected(const std::vector<Id>& ids) = 0;
};

} // namespace quanvel
