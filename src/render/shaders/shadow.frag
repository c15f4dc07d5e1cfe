#version 100
precision mediump float;
uniform vec4 uMaterialColor;
uniform bool uTextureEnabled;
uniform sampler2D uTexture;
varying vec2 vTexCoord;

// Only depth is written; parts that are mostly transparent cast no shadow.
void main() {
    vec4 m = uMaterialColor;
    if (uTextureEnabled) m *= texture2D(uTexture, vTexCoord);
    if (m.a < 0.7) discard;
    gl_FragColor = vec4(0.0);
}
