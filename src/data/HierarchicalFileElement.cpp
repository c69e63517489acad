#include "src/data/HierarchicalFileElement.h"

#include <QDomDocument>
#include <QDomNodeList>
#include <QDomText>

namespace quanvel {

HierarchicalFileElement::HierarchicalFileElement(const QDomElement& element) : m_element(element) {}

HierarchicalFileElement::~HierarchicalFileElement() = default;

std::shared_ptr<HierarchicalFileElement> HierarchicalFileElement::addChild(const QString& tag)
{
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
    for (QDomElement e = m_element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        result.append(std::make_shared<HierarchicalFileElement>(e));
    return result;
}

std::shared_ptr<HierarchicalFileElement> HierarchicalFileElement::firstChild(const QString& tag) const
{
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
    return text.isNull() ? QStringLiteral("") : text;
}

void HierarchicalFileElement::setText(const QString& value)
{
    if (!m_element.hasChildNodes()) {
        m_element.appendChild(m_element.ownerDocument().createTextNode(value));
        return;
    }
    QDomNode first = m_element.firstChild();
    if (first.isText())
        first.toText().setData(value);
}

void HierarchicalFileElement::setAttribute(const QString& name, const QString& value)
{
    m_element.setAttribute(name, value);
}

} // namespace quanvel
