#version 100
precision mediump float;
uniform float uSize;
uniform float uScale;
uniform vec4 uCircleColor;
uniform vec4 uHighlightColor;
varying vec2 vTexCoord;

// A faint band with a curved double arrow and a dot centred on the local +z point. Widths are in
// metres, the arrow's lengths in radians of the ring.
void main() {
    float circleRadius = uSize - 0.05 * uScale;
    float ringWidth = 0.05 * uScale;
    float arrowOuterWidth = 0.025 * uScale;
    float arrowInnerWidth = 0.008 * uScale;
    float arrowLength = 0.2 / uSize * uScale;
    float arrowTipLength = 0.05 / uSize * uScale;
    float circleDist = length(vTexCoord);
    float dotDistance = length(vTexCoord - vec2(0.0, circleRadius));
    vec2 dir = normalize(vTexCoord);
    float angle = abs(atan(dir.x, dir.y));
    float centerDist = abs(circleRadius - circleDist);

    vec4 colour = vec4(0.0);
    if (centerDist < ringWidth) colour = uCircleColor;
    if (angle < arrowLength) {
        float shaft = arrowLength - arrowTipLength;
        float width = angle <= shaft
            ? arrowInnerWidth
            : (1.0 - (angle - shaft) / arrowTipLength) * arrowOuterWidth;
        if (centerDist < width) colour = vec4(uHighlightColor.rgb, 1.0);
    }
    if (dotDistance < arrowOuterWidth) colour = vec4(uHighlightColor.rgb, 1.0);
    gl_FragColor = colour;
}
