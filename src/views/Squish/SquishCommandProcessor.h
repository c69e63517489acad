#pragma once

#include <QObject>
#include <QString>

namespace quanvel {

// The GUI-test tool's way into what widgets cannot show: the undo stack, the
// application-data folder, the recent-project list, the views' cameras,
// coordinate conversions and drawn contents, the SPL maps, and a scripted
// undoable command. The tool calls these methods by name; complex results are
// compact JSON text, failures the object {"error": text}. Every method with
// default arguments can also be called with fewer arguments.
//
// User-interface thread only.
class SquishCommandProcessor : public QObject
{
    Q_OBJECT

public:
    explicit SquishCommandProcessor(QObject* parent = nullptr);
    ~SquishCommandProcessor() override;

    Q_INVOKABLE QString getAppDataLocation();
    Q_INVOKABLE void clearRecentProjectFiles();

    Q_INVOKABLE bool canUndo();
    Q_INVOKABLE bool canRedo();
    Q_INVOKABLE bool undo();
    Q_INVOKABLE bool redo();
    Q_INVOKABLE int getUndoStackSize();
    Q_INVOKABLE bool clearUndoStack();

    Q_INVOKABLE QString worldToRealCordinates(const QString& view3dObjectName = QString(),
                                              const QString& jsonVectorStr = kZeroVector);
    Q_INVOKABLE QString realToWorldCordinates(const QString& view3dObjectName = QString(),
                                              const QString& jsonPosStr = kZeroPosition);
    Q_INVOKABLE QString getCameraPos(const QString& view3dObjectName = QString());
    Q_INVOKABLE QString setCameraPos(const QString& view3dObjectName = QString(),
                                     const QString& jsonVectorStr = kZeroVector);
    Q_INVOKABLE QString getView3dObj(const QString& view3dObjectName = QString());
    // The empty text (no JSON) when the main window is not the application's.
    Q_INVOKABLE QString getSplMap();
    Q_INVOKABLE QString rectFor3DView(const QString& view3dObjectName = QString());

    // Hooks of the test tool's protocol; they do nothing here.
    Q_INVOKABLE void startTest(const QString& testName = QString());
    Q_INVOKABLE void finishTest(const QString& result = QString());
    Q_INVOKABLE void addTestHtmlComment(const QString& html = QString());
    Q_INVOKABLE void clearTestHtmlComment();

    Q_INVOKABLE QString getTestMsg();
    // Runs the scripted command "test" through the undo stack; false when it failed.
    Q_INVOKABLE bool test(const QString& msg = QString());

    static const QString kZeroVector;
    static const QString kZeroPosition;
};

} // namespace quanvel
