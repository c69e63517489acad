#include "src/views/Tabs/BaseComponents/TabRoutines.h"

#include "src/Utility/ApiChecker.h"

#include <QFrame>

namespace quanvel {

void setFrameFlat(QFrame* frame)
{
    CheckAlloc(frame);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
}

} // namespace quanvel
