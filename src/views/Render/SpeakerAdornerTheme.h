#pragma once

#include "src/views/Render/Entity.h"

namespace quanvel::view {

// Colours of the loudspeaker adorners for the Day or Night theme: the
// outline of a selected array's adorner, the bottom-area outline and the
// inactive beam of the beam adorner, and the throw lines of unselected
// arrays. Other entities are left alone. The loudspeaker tab colours its
// adorners with this one table.
void ApplySpeakerAdornerTheme(const EntityPtr& entity, bool day);

} // namespace quanvel::view
