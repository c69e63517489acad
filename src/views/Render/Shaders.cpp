/*
 * Holds the renderer's GLSL sources as raw strings. The main pair draws geometry either in vertex
 * colours or through a texture of packed levels and a colour map. The line pair turns each line
 * vertex into one corner of a screen-space quad and shades each fragment by its pixel distance
 * from the segment.
 */
#include "src/views/Render/Shaders.h"

namespace quanvel::view::shaders {

// A texture s of exactly -1 marks an untextured vertex, and the main fragment stage uses its
// clamped colour directly; other vertices sample colorMap at height 0.5 with the unpacked level.
// Each dot weight is 255 times a byte's place value over 2^32 - 1, because texture2D returns each
// byte divided by 255.
const char* const kMainVertex = R"(
attribute highp vec3 vertex;
attribute highp vec3 normal;
attribute highp vec4 color;
attribute highp vec2 texture;
uniform highp mat4 projMatrix;
uniform highp mat4 mvMatrix;
uniform highp mat3 normalMatrix;
varying highp vec3 vertVert;
varying highp vec3 vertNormal;
varying highp vec4 vertColor;
varying highp vec2 vertTexCoord;
void main()
{
    vertVert = vertex;
    vertNormal = normalMatrix * normal;
    vertColor = color;
    vertTexCoord = texture;
    gl_Position = projMatrix * mvMatrix * vec4(vertex, 1.0);
}
)";

// A texel's four bytes r, g, b, a hold one level as (r 2^24 + g 2^16 + b 2^8 + a) / (2^32 - 1).
const char* const kMainFragment = R"(
uniform sampler2D colorMap;
uniform sampler2D texture;
varying highp vec3 vertVert;
varying highp vec3 vertNormal;
varying highp vec4 vertColor;
varying highp vec2 vertTexCoord;
void main()
{
    if (vertTexCoord.s == -1.0) {
        gl_FragColor = clamp(vertColor, 0.0, 1.0);
    } else {
        highp vec4 c = texture2D(texture, vertTexCoord);
        highp float v = dot(c, vec4(0.99609375023192114895, 0.0038909912118434419881,
                                    1.5199184421263445266e-5, 5.937181414556033307e-8));
        gl_FragColor = texture2D(colorMap, vec2(v, 0.5));
    }
}
)";

// vertex is this end and normal is the other end. The sign of texture.s picks the end (negative
// for the start), the sign of texture.t picks the side, and |texture.s| - 1 is the width in
// pixels. The second column of normalMatrix carries the viewport size. The corner moves d =
// ceil(width + 1.25) pixels along and across the segment, so width 2 gives d = 4. Lines under one
// pixel wide scale their alpha by their width, and segments under 0.001 pixel are flagged for
// discard.
const char* const kLineVertex = R"(
attribute highp vec3 vertex;
attribute highp vec3 normal;
attribute highp vec4 color;
attribute highp vec2 texture;
uniform highp mat4 projMatrix;
uniform highp mat4 mvMatrix;
uniform highp mat3 normalMatrix;
varying highp vec4 v_color;
varying highp vec2 v_texCoord;
varying highp float v_lineWidth;
varying highp float v_lineLength;
varying highp float v_antialias;
varying highp float v_discard;
const highp float antialias = 0.5;
void main()
{
    highp vec2 viewSize = vec2(normalMatrix[1][0], normalMatrix[1][1]);
    highp float lineWidth;
    highp float dx;
    if (texture.s < 0.0) {
        lineWidth = -texture.s - 1.0;
        dx = -1.0;
    } else {
        lineWidth = texture.s - 1.0;
        dx = 1.0;
    }
    highp float dy = texture.t < 0.0 ? -1.0 : 1.0;

    highp mat4 trans = projMatrix * mvMatrix;
    highp vec4 wp = trans * vec4(vertex, 1.0);
    highp vec4 np = trans * vec4(normal, 1.0);
    highp vec2 cur = (0.5 + 0.5 * (wp.xy / wp.w)) * viewSize;
    highp vec2 nxt = (0.5 + 0.5 * (np.xy / np.w)) * viewSize;

    highp float alpha = color.a;
    if (lineWidth < 1.0)
        alpha = alpha * lineWidth;
    v_color = clamp(vec4(color.rgb, alpha), 0.0, 1.0);

    highp float screenLength = length(nxt - cur);
    v_discard = screenLength < 0.001 ? 1.0 : 0.0;
    highp vec2 du = screenLength < 0.001 ? vec2(1.0, 0.0) : normalize(nxt - cur);
    highp vec2 dv = vec2(-du.y, du.x);
    highp float d = ceil(lineWidth + 2.5 * antialias);

    highp vec2 newCur = cur + (du * dx + dv * dy) * d;
    gl_Position = vec4(wp.w * (2.0 * newCur / viewSize - 1.0), wp.z, wp.w);

    highp float u = dx < 0.0 ? -d : screenLength + d;
    v_texCoord = vec2(u, dy * d);
    v_lineWidth = lineWidth;
    v_lineLength = screenLength;
    v_antialias = antialias;
}
)";

// Distance is measured in pixels to the segment's axis, or to the nearer end point past either
// end, which gives round caps. The colour is solid within half the width plus 0.5. Beyond that,
// alpha falls as exp(-t²) with t in half-pixels, so a width-2 line keeps about 0.37 of its alpha 2
// pixels off its axis.
const char* const kLineFragment = R"(
uniform sampler2D texture;
varying highp vec4 v_color;
varying highp vec2 v_texCoord;
varying highp float v_lineWidth;
varying highp float v_lineLength;
varying highp float v_antialias;
varying highp float v_discard;
void main()
{
    if (v_discard > 0.5)
        discard;
    highp float u = v_texCoord.x;
    highp float v = v_texCoord.y;
    highp float distance;
    if (u < 0.0)
        distance = sqrt(u * u + v * v);
    else if (u > v_lineLength)
        distance = sqrt((u - v_lineLength) * (u - v_lineLength) + v * v);
    else
        distance = abs(v);
    highp float t = distance - v_lineWidth / 2.0 - v_antialias;
    if (t < 0.0) {
        gl_FragColor = clamp(v_color, 0.0, 1.0);
    } else {
        t = t / v_antialias;
        highp float a = exp(-t * t) * v_color.a;
        if (a > 0.001)
            gl_FragColor = clamp(vec4(v_color.rgb, a), 0.0, 1.0);
        else
            discard;
    }
}
)";

} // namespace quanvel::view::shaders
