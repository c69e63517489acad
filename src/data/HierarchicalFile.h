#pragma once

#include "src/data/HierarchicalFileElement.h"

#include <QDomDocument>
#include <QString>

#include <memory>

namespace quanvel {

// The XML document behind "Settings.xml" and the project files: loads and saves
// the whole file and reports every input or output failure to the log.
class HierarchicalFile
{
public:
    HierarchicalFile();
    virtual ~HierarchicalFile();

    // The document read from the file, or empty when it cannot be opened or parsed.
    static std::shared_ptr<HierarchicalFile> load(const QString& path);

    // Appends the root element; called once per new document.
    std::shared_ptr<HierarchicalFileElement> createRoot(const QString& tag);
    // Never empty: a document without root gives a null element with an empty tag.
    std::shared_ptr<HierarchicalFileElement> rootElement() const;

    // Writes the document as UTF-8 with an indentation of 4. The previous file
    // is replaced only once the new content has been written completely.
    bool save(const QString& path) const;

private:
    QDomDocument m_document;
};

} // namespace quanvel
