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
    // prefix + "-" + the array's name + suffix + ".xglc". The suffix ("-2",
    // "-3", ...) keeps two arrays of one export apart when their names give
    // the same file name.
    EaseExporter(std::shared_ptr<Node> node, std::string prefix, std::string suffix = std::string());

    // The file Export writes, or an empty text for a node that is no beam-steered array.
    std::string filePath() const;

    // False when the node is no beam-steered array or the file could not be
    // written completely; a failed write leaves no partial file behind.
    bool Export();

private:
    std::shared_ptr<Node> node;
    std::string prefix;
    std::string suffix;
};

} // namespace quanvel
