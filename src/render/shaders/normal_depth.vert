#version 300 es
uniform mat4 uCameraProjection;
uniform mat4 uCameraMatrix;
uniform mat4 uModelMatrix;
in vec4 aPosition;
in vec3 aNormal;
in vec2 aTexCoord;
out vec2 vTexCoord;
out vec4 vNormal;
out vec4 vNormalCamera;
out vec3 vGlobalPosition;

void main() {
    vTexCoord = aTexCoord;
    vNormal = normalize(uModelMatrix * vec4(aNormal, 0.0));
    vNormalCamera = uCameraMatrix * vNormal;
    vGlobalPosition = (uModelMatrix * aPosition).xyz;
    gl_Position = uCameraProjection * uCameraMatrix * uModelMatrix * aPosition;
}
