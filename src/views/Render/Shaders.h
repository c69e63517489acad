#pragma once

// GLSL 1.x sources (no #version line) of the two programs of the renderer.
namespace quanvel::view::shaders {

// Surfaces, loop lines and SPL-map textures.
extern const char* const kMainVertex;
extern const char* const kMainFragment;
// Lines widened on screen to a fixed pixel width with antialiased round ends.
extern const char* const kLineVertex;
extern const char* const kLineFragment;

} // namespace quanvel::view::shaders
