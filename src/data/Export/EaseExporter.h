#pragma once

// Writes one beam-steered array as an EASE GLL configuration file (".xglc"):
// the array is a cluster of identical modules whose transducer inputs carry
// their FIR responses, normalised to the loudest response of the array.

#include <memory>
#include <string>

namespace quanvel {

class Node;

class EaseExporter
{
public:
    // prefix: the chosen folder joined with the base name (UTF-8); the file is
    // prefix + "-" + the array's name + ".xglc".
    EaseExporter(std::shared_ptr<Node> node, std::string prefix);

    // False when the node is no beam-steered array or the file could not be
    // written completely; a failed write leaves no partial file behind.
    bool Export();

private:
    std::shared_ptr<Node> node;
    std::string prefix;
};

} // namespace quanvel
