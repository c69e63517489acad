/*
 * Constructs a driver; transformerId is given before polarId, and the gain factor starts at 1.
 */
#include "acoustics/packages/Transducer.h"

namespace quanvel::acoustics {

Transducer::Transducer(std::string name_, int index_, int transformerId_, int polarId_)
    : name(std::move(name_)), index(index_), polarId(polarId_), transformerId(transformerId_)
{
}

} // namespace quanvel::acoustics
