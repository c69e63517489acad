#pragma once

#include <string>
#include <vector>

namespace quanvel::lpkgen {

// The package description "Main.xml" as its elements. Numbers are kept as the
// texts that are written, so that broken variants can carry any text.

struct BomItemSpec
{
    std::string name, sku, description;
};

struct AlgorithmSpec
{
    std::string name;
    std::string eqPath;     ///< "path" attribute of EQData
    std::string eqDataFile; ///< empty: no EQData element
};

struct ConnectionSpec
{
    std::string name, position;
    std::string x = "0", y = "0", z = "0";
    std::string yaw = "0", roll = "0", pitch = "0";
};

struct DescriptionSpec
{
    std::string name, family, description;
    std::string generator; ///< empty: no Generator element
    std::vector<BomItemSpec> bom;
    std::string acousticalPath; ///< "path" attribute of Acoustical
    std::string spm;
    std::string maxBeams;
    std::vector<AlgorithmSpec> algorithms;
    std::vector<ConnectionSpec> connections;
};

std::string writeDescription(const DescriptionSpec& description);

} // namespace quanvel::lpkgen
