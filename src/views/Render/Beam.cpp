#include "src/views/Render/Beam.h"

#include "moc_Beam.cpp"
