// UI quads of one flat colour: no texture read, which on llvmpipe is most
// of what a blended pixel costs.
in vec2 vUv;
in vec4 vColor;

layout(location = 0) out vec4 oColor;

void main() { oColor = vColor; }
