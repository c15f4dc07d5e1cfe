#version 100
uniform vec2 uFrame;
attribute vec4 aPosition;
attribute vec2 aTexCoord;
varying vec2 vTexCoord;

// The quad's v runs up from the bottom edge; pictures hold their first row at the top. uFrame is
// the frame's share of the viewport on each axis: the picture fills a centred frame of that size.
void main() {
    vec2 t = vec2(aTexCoord.x, 1.0 - aTexCoord.y);
    vTexCoord = (t - (1.0 - uFrame) / 2.0) / uFrame;
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
