#pragma once

#include "src/views/Adapters/AdapterBase.h"

namespace quanvel {

class MainWindow;

// Keeps the main window's title and recent-file entries in step with the
// project definition: a new file name, a change of the modified flag or a
// changed recent-file list reaches the window at once, for as long as the
// adapter lives. User-interface thread only.
class ProjectDefinitionAdapter : public AdapterBase
{
    Q_OBJECT

public:
    // Without a main window it logs and throws std::logic_error, connecting nothing.
    explicit ProjectDefinitionAdapter(MainWindow* window, QObject* parent = nullptr);
    ~ProjectDefinitionAdapter() override;

private:
    MainWindow* m_window;
};

} // namespace quanvel
