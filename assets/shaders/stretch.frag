// The scene drawn smaller, stretched over the screen as it is.
in vec2 vUv;

uniform sampler2D uScene;

layout(location = 0) out vec4 oColor;

void main() { oColor = texture(uScene, vUv); }
