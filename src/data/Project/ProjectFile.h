#pragma once

// The ".at" project file: root "Project" (attribute Version="1") holding
// "Venue", with the venue root's node element, and "Settings", with one
// element per project setting.

#include <QString>

#include <memory>

namespace quanvel {

class HierarchicalFile;
class HierarchicalFileElement;
class Node;
class ProjectSettings;

// Adds the element key holding value under parent; throws (after logging)
// when the element cannot be created, so no partial document is written.
void AddKeyValue(const QString& key, const QString& value, HierarchicalFileElement& parent);

// Fills the document's root element; throws when an element cannot be created.
void WriteProjectDocument(HierarchicalFileElement& root, const ProjectSettings& settings, const Node& venueRoot);

// Reads the settings, then the venue; logs what failed. The venue root is
// emptied before the nodes of the file are added to it.
bool ReadProjectDocument(const HierarchicalFile& document, ProjectSettings& settings, Node& venueRoot);

void WriteProjectSettings(HierarchicalFileElement& settingsElement, const ProjectSettings& settings);
// Every key is read even after one failed; false when a required one failed.
bool ReadProjectSettings(const HierarchicalFileElement& settingsElement, ProjectSettings& settings);

} // namespace quanvel
