/*
 * Writes and reads the skeleton of a project document. WriteProjectDocument sets the version
 * attribute and adds the Venue and Settings elements through addRequired, which logs and throws
 * std::bad_alloc when an element cannot be added, so a write stops at the first failure.
 * ReadProjectDocument checks the root tag, reads the settings, then rebuilds the venue. It logs
 * one error line for the stage that failed and stops there, so a settings failure leaves the venue
 * untouched.
 */
#include "src/data/Project/ProjectFile.h"

#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Scene/Node.h"
#include "src/data/HierarchicalFile.h"

#include <new>

namespace quanvel {

namespace {

const QString kProject = QStringLiteral("Project");
const QString kVenue = QStringLiteral("Venue");
const QString kSettings = QStringLiteral("Settings");
const QString kChildren = QStringLiteral("Children");

void logError(const QString& text)
{
    TidewellLogger::instance().log(LogLevel::Error, text);
}

// Returns the new child or throws, which lets callers dereference the result without checking it.
std::shared_ptr<HierarchicalFileElement> addRequired(HierarchicalFileElement& parent, const QString& tag)
{
    auto element = parent.addChild(tag);
    if (!element) {
        const std::bad_alloc error;
        TidewellLogger::instance().logException(error, "src/data/Project/ProjectDefinition", "AddKeyValue", 719);
        throw error;
    }
    return element;
}

bool readVenue(const HierarchicalFileElement& root, Node& venueRoot)
{
    // Removing index 0 until no child is left empties the venue before anything can fail, so even
    // a file without a Venue element leaves the venue root empty.
    while (venueRoot.childCount() > 0)
        venueRoot.removeChild(0);
    auto venue = root.firstChild(kVenue);
    if (!venue)
        return false;
    // An empty Venue element counts as a failure, while a venue root with no Children element is
    // read as a venue without nodes; only the first node element is used.
    const auto nodes = venue->children();
    if (nodes.empty())
        return false;
    // The venue root's own element: its name and properties are not read.
    auto children = nodes.front()->firstChild(kChildren);
    if (!children)
        return true;
    // Every child is loaded even after one fails, because ok is placed last so loadChild still
    // runs; a single failure makes the whole read false.
    bool ok = true;
    for (const auto& child : children->children())
        ok = venueRoot.loadChild(*child) && ok;
    return ok;
}

} // namespace

void AddKeyValue(const QString& key, const QString& value, HierarchicalFileElement& parent)
{
    addRequired(parent, key)->setText(value);
}

void WriteProjectDocument(HierarchicalFileElement& root, const ProjectSettings& settings, const Node& venueRoot)
{
    root.setAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    venueRoot.save(*addRequired(root, kVenue));
    WriteProjectSettings(*addRequired(root, kSettings), settings);
}

bool ReadProjectDocument(const HierarchicalFile& document, ProjectSettings& settings, Node& venueRoot)
{
    auto root = document.rootElement();
    if (!root || root->tagName() != kProject) {
        logError(QStringLiteral("Unable to find %1 element in settings").arg(kProject));
        return false;
    }
    auto settingsElement = root->firstChild(kSettings);
    if (!settingsElement || !ReadProjectSettings(*settingsElement, settings)) {
        logError(QStringLiteral("Load of settings failed"));
        return false;
    }
    if (!readVenue(*root, venueRoot)) {
        logError(QStringLiteral("Load of venue failed"));
        return false;
    }
    return true;
}

} // namespace quanvel
