#pragma once

// Small routines that the work tabs, the report tab and the main window share
// when they build their forms.

class QFrame;

namespace quanvel {

// Frame shape NoFrame, shadow Plain. A null frame fails the allocation check
// (logged and thrown as std::logic_error).
void setFrameFlat(QFrame* frame);

} // namespace quanvel
