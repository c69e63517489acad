// Writes every level of the golden venues as text, one line per point:
//   case <name>
//   <set> <point id> <power of band 0> ... <power of band 27>
// with 17 significant digits, so that the numbers read back exactly.
//
// Usage: write_golden_levels <folder with Pyxo10.lpk> <output file>

#include "acoustics/beams/LoudspeakerRegistry.h"
#include "acoustics/tests/GoldenVenues.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    using namespace quanvel::acoustics;
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <loudspeaker folder> <output file>\n", argv[0]);
        return 2;
    }
    try
    {
        LoudspeakerRegistry::getInstance().loadFolder(argv[1]);
        std::FILE* out = std::fopen(argv[2], "w");
        if (out == nullptr)
        {
            std::perror(argv[2]);
            return 1;
        }
        for (const auto& c : golden::cases())
        {
            std::fprintf(out, "case %s\n", c.name.c_str());
            for (const auto& point : golden::calculate(c))
            {
                std::fprintf(out, "%llu %llu", static_cast<unsigned long long>(point.set),
                             static_cast<unsigned long long>(point.id));
                for (double v : point.power)
                    std::fprintf(out, " %.17g", v);
                std::fprintf(out, "\n");
            }
        }
        if (std::fclose(out) != 0)
        {
            std::perror(argv[2]);
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
