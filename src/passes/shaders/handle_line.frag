#version 100
precision mediump float;
varying float t;

// Dashes of 6 cm with gaps of 4 cm.
void main() {
    if (fract(t) > 0.6) discard;
    gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
