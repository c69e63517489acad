/*
 * Exports a beam-steered array node as an EASE configuration file. filePath builds the target name
 * from the prefix, the array name passed through EaseFileNamePart, and the suffix. Export collects
 * the cluster's transducer filters and marks which children hold a module. It then renders the
 * document with MakeEaseDocument and writes it through QSaveFile.
 */
#include "src/data/Export/EaseExporter.h"

#include "acoustics/beams/LoudspeakerCluster.h"
#include "src/Export/EaseDocument.h"
#include "src/data/Scene/BeamSpeakerClusterNode.h"
#include "src/data/Scene/LoudspeakerNode.h"

#include <QSaveFile>
#include <QString>

namespace quanvel {

namespace {

const char* const kExtension = ".xglc";

} // namespace

EaseExporter::EaseExporter(std::shared_ptr<Node> n, std::string p, std::string s)
    : node(std::move(n)), prefix(std::move(p)), suffix(std::move(s))
{
}

std::string EaseExporter::filePath() const
{
    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    if (!array)
        return std::string();
    return prefix + "-" + EaseFileNamePart(array->name()) + suffix + kExtension;
}

bool EaseExporter::Export()
{
    auto array = std::dynamic_pointer_cast<BeamSpeakerClusterNode>(node);
    if (!array)
        return false;

    const std::string& name = array->name();
    // n counts all children, while hasModule records for each child whether it is a loudspeaker
    // that has a module.
    const int n = array->childCount();

    EaseModuleFilters filters;
    // Without a cluster, the filters stay default-constructed.
    if (auto cluster = array->getCluster())
        filters = cluster->getTransducerFilters();

    std::vector<bool> hasModule;
    for (const auto& child : array->children()) {
        auto module = std::dynamic_pointer_cast<LoudspeakerNode>(child);
        hasModule.push_back(module && module->getModule());
    }

    const std::string text = MakeEaseDocument(EaseQuotedName(name), n, filters, hasModule).toString();

    // Written to a temporary file that replaces the target only when complete.
    QSaveFile file(QString::fromStdString(filePath()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        // cancelWriting followed by commit discards the temporary file and leaves any existing
        // target unchanged.
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace quanvel
