#version 100
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uTexture;
uniform vec4 uThemeColor;
varying vec2 vTexCoord;

// The theme colour with the glow's intensity as its alpha.
void main() {
    gl_FragColor = vec4(uThemeColor.rgb, texture2D(uTexture, vTexCoord).g);
}
