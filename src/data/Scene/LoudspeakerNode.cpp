/*
 * Wraps one engine loudspeaker module, made by name from an installed model through the
 * loudspeaker registry. Reading a node first makes sure the packages are loaded, then creates the
 * module and reads name and transform through the base class. The model name and family are saved
 * from the module itself.
 */
#include "src/data/Scene/LoudspeakerNode.h"

#include "acoustics/packages/LoudspeakerImpl.h"
#include "acoustics/beams/LoudspeakerRegistry.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/RequiredProperty.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>
#include <new>

namespace quanvel {

LoudspeakerNode::LoudspeakerNode(std::shared_ptr<acoustics::Loudspeaker> m) : module(std::move(m))
{
    if (!module)
        throw std::bad_alloc();
}

LoudspeakerNode::~LoudspeakerNode() = default;

std::shared_ptr<LoudspeakerNode> LoudspeakerNode::create(const std::string& modelName)
{
    auto module = acoustics::LoudspeakerRegistry::getInstance().createLoudspeaker(modelName);
    if (!module)
        return nullptr;
    return makeNode<LoudspeakerNode>(std::move(module));
}

std::shared_ptr<Node> LoudspeakerNode::read(const PropertyMap& map)
{
    std::string model;
    if (!readRequiredProperty(map, kLoudspeakerName, model))
        return nullptr;
    // The packages are loaded before the first lookup, so a project opened first thing finds its
    // models.
    EnsureLoudspeakersLoaded();
    auto node = create(model);
    if (!node) {
        TidewellLogger::instance().log(
            LogLevel::Error,
            QStringLiteral("Loudspeaker model %1 is not installed").arg(QString::fromStdString(model)));
        return nullptr;
    }
    if (!node->setProperties(map))
        return nullptr;
    return node;
}

std::string LoudspeakerNode::typeName() const
{
    return "LoudspeakerNode";
}

void LoudspeakerNode::getProperties(PropertyMap& map) const
{
    PhysicalNode::getProperties(map);
    // The family is written for the file only: setProperties is the base's, so the family is never
    // read back.
    setProperty(map, kLoudspeakerName, module->getName());
    setProperty(map, kLoudspeakerFamily, module->getFamily());
}

acoustics::BOM LoudspeakerNode::getBOM() const
{
    return module->getBOM();
}

const std::vector<acoustics::DXFFace>& LoudspeakerNode::getDXFFaces() const
{
    return module->getFaces();
}

std::string EnsureLoudspeakersLoaded()
{
    static std::once_flag once;
    static std::string folder;
    // Concurrent first callers wait for this one; if it throws, the next call tries again.
    std::call_once(once, [] {
        folder = (QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QDir::separator()
                  + QStringLiteral("Loudspeakers"))
                     .toStdString();
        acoustics::LoudspeakerRegistry::getInstance().loadFolder(folder);
    });
    return folder;
}

} // namespace quanvel
