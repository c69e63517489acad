#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace quanvel::acoustics {

// Element queries of the package documents: element names match ignoring letter
// case, texts are the concatenation of all text inside an element.

/// The first child of parent whose tag equals name ignoring case; null when none
/// (or when parent is null).
const juce::XmlElement* firstChild(const juce::XmlElement* parent, const char* name);

/// Every child of parent whose tag equals name ignoring case, in document order.
std::vector<const juce::XmlElement*> childrenNamed(const juce::XmlElement* parent, const char* name);

/// All text inside element, untrimmed, as UTF-8; empty for a null element.
std::string allText(const juce::XmlElement* element);

/// allText of the first child named name; fallback when there is no such child.
std::string childText(const juce::XmlElement* parent, const char* name, const std::string& fallback = {});

/// Whether the element's tag equals name ignoring case.
bool hasTag(const juce::XmlElement& element, const char* name);

/// Parses a whole entry text; null on a parse failure or when the document
/// element is not "Root" (ignoring case), and then why, when asked, says why ("the
/// encoding is not UTF-8", ...).
std::unique_ptr<juce::XmlElement> parseRootDocument(const std::string& text, std::string* why = nullptr);

} // namespace quanvel::acoustics
