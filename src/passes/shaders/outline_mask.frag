#version 100
precision mediump float;

// The silhouette in red.
void main() {
    gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);
}
