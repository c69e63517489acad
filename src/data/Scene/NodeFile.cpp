// How nodes stand in project files: one element per node, tagged with its type
// name, holding one element per property and a "Children" element.

#include "src/data/Scene/Node.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Scene/NodeFactory.h"
#include "src/data/Scene/TreeIter.h"
#include "src/data/HierarchicalFile.h"

#include <new>

namespace quanvel {

namespace {

const QString kChildren = QStringLiteral("Children");

// An element that cannot be created fails the whole save: a project file
// silently missing a node would lose it at the next load.
std::shared_ptr<HierarchicalFileElement> addElement(HierarchicalFileElement& parent, const QString& tag)
{
    auto element = parent.addChild(tag);
    if (!element) {
        const std::bad_alloc error;
        TidewellLogger::instance().logException(error, "src/data/Scene/NodeFile", "Node::save", __LINE__);
        throw error;
    }
    return element;
}

} // namespace

void Node::save(HierarchicalFileElement& parent) const
{
    auto element = addElement(parent, QString::fromStdString(typeName()));
    PropertyMap map;
    getProperties(map);
    for (const auto& [key, value] : map)
        addElement(*element, QString::fromStdString(key))->setText(QString::fromStdString(value));
    if (children_.empty())
        return;
    auto children = addElement(*element, kChildren);
    for (IndexedIterT<ChildList> it(children_); !it.atEnd(); ++it.index)
        (*it)->save(*children);
}

bool Node::loadChild(const HierarchicalFileElement& element)
{
    PropertyMap map;
    for (const auto& property : element.children()) {
        if (property->tagName() != kChildren)
            setProperty(map, property->tagName().toStdString(), property->text().toStdString());
    }
    const std::string type = element.tagName().toStdString();
    Ptr node = NodeFactory::create(type, map);
    if (!node) {
        // Readers report what they could not read; an unknown type is told here.
        TidewellLogger::instance().log(LogLevel::Error,
                                       QStringLiteral("Unable to create node of type %1").arg(element.tagName()));
        return false;
    }
    addChild(node);
    if (children_.empty() || children_.back() != node) {
        // An array refuses a module it cannot connect; the rest of the project
        // still loads, but the loss is told rather than silent.
        TidewellLogger::instance().log(LogLevel::Warning,
                                       QStringLiteral("Unable to add %1 to %2")
                                           .arg(QString::fromStdString(type), QString::fromStdString(typeName())));
        return true;
    }

    bool ok = true;
    if (auto children = element.firstChild(kChildren)) {
        for (const auto& child : children->children())
            ok = node->loadChild(*child) && ok;
    }
    node->onLoaded();
    return ok;
}

} // namespace quanvel
