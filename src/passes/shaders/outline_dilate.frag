#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uTexture;
uniform vec2 uSize;
uniform float uFalloff;
varying vec2 vTexCoord;

vec2 neighbour(vec2 offset) {
    return texture2D(uTexture, (vTexCoord * uSize + offset) / uSize).rg;
}

// Grows the glow (green) by one pixel around the mask (red): a pixel outside the mask next to the
// mask or the glow gains one step of intensity.
void main() {
    vec2 c = texture2D(uTexture, vTexCoord).rg;
    vec2 o = neighbour(vec2(-1.0, 0.0)) + neighbour(vec2(1.0, 0.0)) + neighbour(vec2(0.0, -1.0)) +
             neighbour(vec2(0.0, 1.0));
    if (c.r < 0.5 && o.r + o.g > 0.0) {
        gl_FragColor = vec4(0.0, c.g + uFalloff, 0.0, 1.0);
    } else {
        gl_FragColor = vec4(c.r, c.g, 0.0, 1.0);
    }
}
