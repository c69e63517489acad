#pragma once

#include <QDomElement>
#include <QList>
#include <QString>

#include <memory>

namespace quanvel {

// One element of a HierarchicalFile. Stored values are child elements whose tag
// is the key and whose text is the value. The handle refers into its document,
// which must outlive it.
class HierarchicalFileElement
{
public:
    explicit HierarchicalFileElement(const QDomElement& element);
    virtual ~HierarchicalFileElement();

    // A new last child with the tag; empty when it cannot be created, which
    // includes a tag that is no XML name (empty, with blanks, starting with a digit).
    std::shared_ptr<HierarchicalFileElement> addChild(const QString& tag);
    // True when tag can name an element of a written file.
    static bool isValidTag(const QString& tag);
    // The child elements in document order; text and comments are skipped.
    QList<std::shared_ptr<HierarchicalFileElement>> children() const;
    // The first child element with exactly this tag, or empty.
    std::shared_ptr<HierarchicalFileElement> firstChild(const QString& tag) const;

    QString tagName() const;
    // All text below the element in document order; never a null text.
    QString text() const;
    // Sets the text of an element that holds no child node or starts with a
    // text node; an element that starts with another node is left alone.
    // Characters that XML cannot hold (control characters other than tab and
    // line breaks, lone surrogates, U+FFFE, U+FFFF) are left out; so in setAttribute.
    void setText(const QString& value);
    void setAttribute(const QString& name, const QString& value);

private:
    QDomElement m_element;
};

} // namespace quanvel
