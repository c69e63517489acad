#include "src/data/Project/ProjectDefinition.h"

#include "acoustics/core/Environment.h"
#include "src/Export/EaseDocument.h"
#include "src/data/Export/EaseExporter.h"
#include "src/data/Logging/FailureReasons.h"
#include "src/data/Logging/TidewellLogger.h"
#include "src/data/Project/ProjectFile.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/data/Project/Venue.h"
#include "src/data/Undo/UndoManager.h"
#include "src/data/HierarchicalFile.h"

#include <QDir>
#include <QUndoStack>

#include <algorithm>
#include <exception>

namespace quanvel {

namespace {

// Sets a flag for the life of the scope and restores the old value, also when
// an exception passes.
class FlagScope
{
public:
    FlagScope(bool& flag) : flag(flag), old(flag) { flag = true; }
    ~FlagScope() { flag = old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
    bool old;
};

QUndoStack& undoStack()
{
    return *UndoManager::Instance().Stack();
}

} // namespace

class ProjectDefinition::Impl
{
public:
    explicit Impl(ProjectDefinition& owner) : owner(owner) {}

    void setFileName(const QString& name)
    {
        if (fileName == name)
            return;
        fileName = name;
        emit owner.fileNameChanged();
    }

    void setModifiedFlag(bool value)
    {
        if (modified == value)
            return;
        modified = value;
        emit owner.fileModifiedChanged();
    }

    // Untitled, default settings, clean stack, not modified.
    void reset()
    {
        setFileName(QString());
        settings.resetToDefaults();
        undoStack().setClean();
        setModifiedFlag(false);
    }

    bool write(const QString& path) const
    {
        HierarchicalFile document;
        auto root = document.createRoot(QStringLiteral("Project"));
        if (!root)
            return false;
        try {
            WriteProjectDocument(*root, settings, *venue.root());
        } catch (const std::exception&) {
            // Already reported where the element failed; nothing is written.
            return false;
        }
        return document.save(path);
    }

    ProjectDefinition& owner;
    ProjectSettings settings;
    Venue venue;
    QString fileName;
    QStringList loadFailure;
    QStringList saveFailure;
    bool modified = false;
    bool loading = false;
    bool clearing = false;
};

ProjectDefinition& ProjectDefinition::instance()
{
    static ProjectDefinition project;
    return project;
}

ProjectDefinition::ProjectDefinition() : impl(std::make_unique<Impl>(*this))
{
    // The venue's beams stay registered with the engine's acoustic environment
    // until they are destroyed, which for a project still open at exit is when
    // this singleton goes: the environment must be made first so that it is
    // destroyed after it.
    acoustics::getEnvironment();
    connect(&impl->settings, &ProjectSettings::settingsChanged, this, [this] {
        if (!impl->loading && !impl->clearing)
            impl->setModifiedFlag(true);
    });
    connect(&undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) { impl->setModifiedFlag(!clean); });
}

ProjectDefinition::~ProjectDefinition() = default;

ProjectSettings& ProjectDefinition::settings() const { return impl->settings; }
Venue& ProjectDefinition::venue() const { return impl->venue; }
QString ProjectDefinition::fileName() const { return impl->fileName; }
bool ProjectDefinition::isModified() const { return impl->modified; }
void ProjectDefinition::setModified() { impl->modified = true; }

void ProjectDefinition::clear(bool markDirty)
{
    FlagScope clearing(impl->clearing);
    impl->reset();
    if (markDirty)
        impl->setModifiedFlag(true);
}

bool ProjectDefinition::load(const QString& path)
{
    FlagScope loading(impl->loading);
    FailureReasons reasons;
    impl->loadFailure.clear();
    bool ok = false;
    if (auto document = HierarchicalFile::load(path)) {
        impl->setFileName(path);
        ok = ReadProjectDocument(*document, impl->settings, *impl->venue.root());
    } else {
        TidewellLogger::instance().log(LogLevel::Error, QStringLiteral("Unable to read project file"));
    }

    if (ok) {
        addRecentFile(path);
        undoStack().setClean();
        impl->setModifiedFlag(false);
        return true;
    }

    impl->loadFailure = reasons.texts();
    FlagScope clearing(impl->clearing);
    impl->reset();
    impl->venue.removeAllNodes();
    removeRecentFile(path);
    return false;
}

QStringList ProjectDefinition::loadFailureReasons() const
{
    return impl->loadFailure;
}

bool ProjectDefinition::saveAs(const QString& path)
{
    FailureReasons reasons;
    impl->saveFailure.clear();
    if (!impl->write(path)) {
        impl->saveFailure = reasons.texts();
        return false;
    }

    // Only a written file becomes the project's file.
    impl->setFileName(path);
    undoStack().setClean();
    impl->setModifiedFlag(false);
    addRecentFile(path);
    return true;
}

QStringList ProjectDefinition::saveFailureReasons() const
{
    return impl->saveFailure;
}

bool ProjectDefinition::save()
{
    return saveAs(impl->fileName);
}

bool ProjectDefinition::exportEaseData(const QString& name, const QString& folder)
{
    // Only the folder is cleaned: a base name that is empty or "..", once
    // cleaned together with it, would put the files beside the folder or
    // above it instead of inside it.
    const std::string prefix = QDir::cleanPath(folder).toStdString() + '/' + EaseFileNamePart(name.toStdString());
    std::vector<std::shared_ptr<Node>> arrays;
    for (const auto& child : impl->venue.root()->children()) {
        if (child->typeName() == "BeamSpeakerClusterNode")
            arrays.push_back(child);
    }
    if (arrays.empty())
        return false;
    // Two arrays whose names give one file name ("Main" twice, or "A/B" and
    // "A:B" once cleaned) would overwrite each other's file: the later ones
    // get "-2", "-3", ... before the extension.
    std::vector<QString> written;
    auto taken = [&written](const std::string& path) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
        const Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
        const Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
        const QString candidate = QString::fromStdString(path);
        return std::any_of(written.begin(), written.end(), [&](const QString& w) {
            return w.compare(candidate, sensitivity) == 0;
        });
    };
    bool ok = true;
    for (const auto& array : arrays) {
        EaseExporter exporter(array, prefix);
        for (int n = 2; taken(exporter.filePath()); ++n)
            exporter = EaseExporter(array, prefix, "-" + std::to_string(n));
        written.push_back(QString::fromStdString(exporter.filePath()));
        ok = exporter.Export() && ok;
    }
    return ok;
}

} // namespace quanvel
