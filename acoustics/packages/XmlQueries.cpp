#include "acoustics/packages/XmlQueries.h"

#include <limits>

namespace quanvel::acoustics {

bool hasTag(const juce::XmlElement& element, const char* name)
{
    return element.getTagName().equalsIgnoreCase(juce::String::fromUTF8(name));
}

const juce::XmlElement* firstChild(const juce::XmlElement* parent, const char* name)
{
    if (parent == nullptr)
        return nullptr;
    for (auto* child : parent->getChildIterator())
        if (child->isTextElement() == false && hasTag(*child, name))
            return child;
    return nullptr;
}

std::vector<const juce::XmlElement*> childrenNamed(const juce::XmlElement* parent, const char* name)
{
    std::vector<const juce::XmlElement*> found;
    if (parent == nullptr)
        return found;
    for (auto* child : parent->getChildIterator())
        if (child->isTextElement() == false && hasTag(*child, name))
            found.push_back(child);
    return found;
}

std::string allText(const juce::XmlElement* element)
{
    if (element == nullptr)
        return {};
    return element->getAllSubText().toStdString();
}

std::string childText(const juce::XmlElement* parent, const char* name, const std::string& fallback)
{
    const auto* child = firstChild(parent, name);
    return child != nullptr ? allText(child) : fallback;
}

namespace {
// The XML parser and the text queries recurse once per nesting level, so a hostile
// document nested deeply enough would exhaust the stack. The package documents are
// a handful of levels deep; this counts opening and closing tags (a conservative
// estimate: markup inside comments or CDATA counts too) and refuses anything
// deeper than any real package needs.
constexpr int maxNestingDepth = 200;

bool nestingWithinLimit(const std::string& text)
{
    int depth = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i)
    {
        if (text[i] == '<')
        {
            const char next = text[i + 1];
            if (next == '/')
                depth = depth > 0 ? depth - 1 : 0;
            else if (next != '?' && next != '!' && ++depth > maxNestingDepth)
                return false;
        }
        else if (text[i] == '/' && text[i + 1] == '>' && depth > 0)
            --depth;
    }
    return true;
}

// JUCE's parser loops for ever on a processing instruction followed by text inside
// an element ("<a><?x?>b"): it skips the instruction as white space, then rolls back
// to it to read the text and stops there again. Package documents use none but the
// XML declaration at the start, so any later one refuses the document.
bool onlyLeadingDeclaration(const std::string& text)
{
    size_t from = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        from = 3;
    from = text.find_first_not_of(" \t\r\n", from);
    if (from != std::string::npos && text.compare(from, 2, "<?") == 0)
    {
        const size_t end = text.find("?>", from + 2);
        if (end == std::string::npos)
            return false;
        from = end + 2;
    }
    return from == std::string::npos || text.find("<?", from) == std::string::npos;
}
} // namespace

std::unique_ptr<juce::XmlElement> parseRootDocument(const std::string& text, std::string* why)
{
    auto refuse = [why](const std::string& reason) {
        if (why != nullptr)
            *why = reason;
        return nullptr;
    };
    if (text.empty())
        return refuse("it is empty");
    if (text.size() > size_t(std::numeric_limits<int>::max()))
        return refuse("it is too large");
    // The parser walks its text trusting every UTF-8 lead byte, so a malformed
    // sequence would carry it past the end of the buffer: only valid UTF-8 (which
    // the format demands anyway) reaches it.
    if (!juce::CharPointer_UTF8::isValidString(text.data(), int(text.size())))
        return refuse("the encoding is not UTF-8");
    if (!nestingWithinLimit(text))
        return refuse("elements are nested deeper than " + std::to_string(maxNestingDepth) + " levels");
    if (!onlyLeadingDeclaration(text))
        return refuse("it holds a processing instruction after the XML declaration");
    // Editors on Windows start UTF-8 files with a byte-order mark, which the parser
    // would take for text before the document element.
    const size_t bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    juce::XmlDocument document(juce::String::fromUTF8(text.data() + bom, int(text.size() - bom)));
    auto root = document.getDocumentElement();
    if (root == nullptr)
        return refuse("it is not well-formed XML (" + document.getLastParseError().toStdString() + ")");
    if (!hasTag(*root, "Root"))
        return refuse("its document element is " + root->getTagName().toStdString() + ", not Root");
    return root;
}

} // namespace quanvel::acoustics
