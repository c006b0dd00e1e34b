in vec4 vColor;
in vec2 vCorner;
in float vDistance;

uniform vec3 uFogColor;
uniform float uFogDensity;

layout(location = 0) out vec4 oColor;

void main() {
  // Quads become soft discs; trails have no corner and stay solid.
  float r = length(vCorner) * 2.0;
  float alpha = vColor.a * (1.0 - smoothstep(0.6, 1.0, r));
  if (alpha <= 0.004) discard;
  float fog = exp(-uFogDensity * vDistance);
  oColor = vec4(mix(uFogColor, vColor.rgb, fog), alpha);
}
