/*
 * Wraps one QDomElement so that callers can add, list and find child elements and set text or
 * attributes. Tags pass through isValidTag and text and attribute values through xmlCharacters, so
 * these writes keep the file readable. QDomElement is explicitly shared, so each returned handle
 * is a new object over the same DOM node, and a change made through one handle is seen through
 * every other handle to that node.
 */
#include "src/data/HierarchicalFileElement.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QDomText>
#include <QRegularExpression>

namespace quanvel {

// The DOM creates elements of any name and writes them out as they are, so a
// tag such as "my window" would make the whole file unreadable. Only names of
// the XML 1.0 Name production are accepted.
bool HierarchicalFileElement::isValidTag(const QString& tag)
{
    // Built once, on the first call. The first bracket lists the characters a name may start with,
    // and the second the wider set allowed after it; \z anchors at the very end, where $ would
    // also accept a trailing newline.
    static const QRegularExpression name(QStringLiteral(
        "^[:A-Z_a-z\\x{C0}-\\x{D6}\\x{D8}-\\x{F6}\\x{F8}-\\x{2FF}\\x{370}-\\x{37D}\\x{37F}-\\x{1FFF}"
        "\\x{200C}-\\x{200D}\\x{2070}-\\x{218F}\\x{2C00}-\\x{2FEF}\\x{3001}-\\x{D7FF}"
        "\\x{F900}-\\x{FDCF}\\x{FDF0}-\\x{FFFD}\\x{10000}-\\x{EFFFF}]"
        "[-.0-9:A-Z_a-z\\x{B7}\\x{C0}-\\x{D6}\\x{D8}-\\x{F6}\\x{F8}-\\x{37D}\\x{37F}-\\x{1FFF}"
        "\\x{200C}-\\x{200D}\\x{203F}-\\x{2040}\\x{2070}-\\x{218F}\\x{2C00}-\\x{2FEF}"
        "\\x{3001}-\\x{D7FF}\\x{F900}-\\x{FDCF}\\x{FDF0}-\\x{FFFD}\\x{10000}-\\x{EFFFF}]*\\z"));
    // An empty tag fails, because the first bracket needs one character.
    return name.match(tag).hasMatch();
}

HierarchicalFileElement::HierarchicalFileElement(const QDomElement& element) : m_element(element) {}

HierarchicalFileElement::~HierarchicalFileElement() = default;

std::shared_ptr<HierarchicalFileElement> HierarchicalFileElement::addChild(const QString& tag)
{
    if (!isValidTag(tag))
        return {};
    // When this handle wraps a null element, its owner document is null and createElement gives a
    // null element, which the next check turns into an empty result.
    QDomElement child = m_element.ownerDocument().createElement(tag);
    if (child.isNull())
        return {};
    if (m_element.appendChild(child).isNull())
        return {};
    return std::make_shared<HierarchicalFileElement>(child);
}

QList<std::shared_ptr<HierarchicalFileElement>> HierarchicalFileElement::children() const
{
    QList<std::shared_ptr<HierarchicalFileElement>> result;
    // firstChildElement and nextSiblingElement step over text, comment and other non-element
    // nodes.
    for (QDomElement e = m_element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        result.append(std::make_shared<HierarchicalFileElement>(e));
    return result;
}

std::shared_ptr<HierarchicalFileElement> HierarchicalFileElement::firstChild(const QString& tag) const
{
    // Compared with the whole tag name, case-sensitively; the first match in document order wins
    // when tags repeat.
    const QDomElement child = m_element.firstChildElement(tag);
    if (child.isNull())
        return {};
    return std::make_shared<HierarchicalFileElement>(child);
}

QString HierarchicalFileElement::tagName() const
{
    return m_element.tagName();
}

QString HierarchicalFileElement::text() const
{
    const QString text = m_element.text();
    // QDomElement::text can return a null QString for an element without text, and callers are
    // promised a non-null empty string instead.
    return text.isNull() ? QStringLiteral("") : text;
}

namespace {
// The DOM writes control characters, lone surrogates and U+FFFE/U+FFFF as they
// are, and no parser reads such a file back; they are left out instead.
QString xmlCharacters(const QString& value)
{
    // The XML 1.0 Char ranges inside the 16-bit range; characters above it arrive as surrogate
    // pairs and are handled in the loop.
    const auto allowed = [](uint c) {
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
    };
    QString result;
    result.reserve(value.size());
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A high surrogate directly followed by a low one is a valid supplementary character: both
        // halves are copied and i skips the second. A high surrogate at the end, or one not
        // followed by a low surrogate, is dropped.
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            result += c;
            result += value.at(++i);
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            result += c;
        }
    }
    return result;
}
} // namespace

void HierarchicalFileElement::setText(const QString& value)
{
    // An empty element gets a new text node, so the value is written even where the element had no
    // text before.
    if (!m_element.hasChildNodes()) {
        m_element.appendChild(m_element.ownerDocument().createTextNode(xmlCharacters(value)));
        return;
    }
    QDomNode first = m_element.firstChild();
    // Only the first node is replaced; text in later nodes stays, so text() can still return more
    // than the value just set.
    if (first.isText())
        first.toText().setData(xmlCharacters(value));
}

void HierarchicalFileElement::setAttribute(const QString& name, const QString& value)
{
    m_element.setAttribute(name, xmlCharacters(value));
}

} // namespace quanvel
