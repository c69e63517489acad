/*
 * Constructs a module input channel and maps the model file's level codes to levels, giving -1 for
 * unknown codes.
 */
#include "acoustics/packages/Transformer.h"

namespace quanvel::acoustics {

Transformer::Transformer(std::string name_, int id_, int level_) : name(std::move(name_)), id(id_), level(level_) {}

int Transformer::levelOfCode(int code)
{
    switch (code)
    {
    case 0: return 0;
    case 1: return 25;
    case 2: return 70;
    case 3: return 100;
    default: return -1;
    }
}

} // namespace quanvel::acoustics
