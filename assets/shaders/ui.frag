in vec2 vUv;
in vec4 vShape;
flat in vec4 vColor;
flat in vec4 vStyle;
flat in vec4 vIconColor;

uniform sampler2D uFont;
out vec4 fragColor;

float Box(vec2 p, vec2 extent, float r) {
  vec2 q = abs(p) - extent + vec2(r);
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float Segment(vec2 p, vec2 a, vec2 b) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h);
}

// Arc of radius r about the origin, opening to the right by `spread` radians either side.
float Arc(vec2 p, float r, float spread) {
  float a = atan(p.y, p.x);
  if (abs(a) <= spread)
    return abs(length(p) - r);
  vec2 end = r * vec2(cos(spread), sin(spread) * sign(p.y));
  return length(p - end);
}

// Icons drawn by distance, in units of half the shorter side (-1..1 across); below 0 is inside.
float IconDistance(int icon, vec2 p) {
  float stroke = 0.09;
  float d = 1e3;
  if (icon == 1) {
    d = min(Segment(p, vec2(-0.5, 0.0), vec2(-0.15, -0.38)),
            Segment(p, vec2(-0.15, -0.38), vec2(0.55, 0.42))) - stroke * 1.3;
  } else if (icon == 2 || icon == 3) {
    // A phone with its buzz marks on both sides.
    d = abs(Box(p, vec2(0.28, 0.52), 0.1)) - stroke * 0.8;
    d = min(d, Segment(p, vec2(-0.1, -0.38), vec2(0.1, -0.38)) - stroke * 0.6);
    for (float s = -1.0; s <= 1.0; s += 2.0) {
      d = min(d, Segment(p, vec2(0.52 * s, -0.25), vec2(0.52 * s, 0.25)) - stroke * 0.7);
      d = min(d, Segment(p, vec2(0.74 * s, -0.14), vec2(0.74 * s, 0.14)) - stroke * 0.7);
    }
  } else if (icon == 4 || icon == 5) {
    // A speaker: the box, its cone, and two sound waves.
    float box = Box(p - vec2(-0.5, 0.0), vec2(0.16, 0.2), 0.04);
    float t = clamp((p.x + 0.34) / 0.4, 0.0, 1.0);
    float cone = max(abs(p.y) - (0.2 + 0.3 * t), max(-0.34 - p.x, p.x - 0.06));
    d = min(box, cone);
    d = min(d, Arc(p - vec2(0.02, 0.0), 0.34, 0.75) - stroke * 0.7);
    d = min(d, Arc(p - vec2(0.02, 0.0), 0.6, 0.8) - stroke * 0.7);
  }
  if (icon == 3 || icon == 5)
    d = min(d, Segment(p, vec2(-0.75, 0.75), vec2(0.75, -0.75)) - stroke);
  return d;
}

void main() {
  if (vStyle.y > 0.5) {
    float coverage = texture(uFont, vUv).r;
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
    return;
  }
  float radius = vStyle.x;
  // Rounded rectangle by signed distance, antialiased over one screen pixel whatever the
  // canvas's units.
  float a = 1.0;
  if (radius > 0.0) {
    float d = Box(vShape.xy, vShape.zw, radius);
    a = clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0);
  }
  vec4 base = vec4(vColor.rgb, vColor.a * a);
  int icon = int(vStyle.z + 0.5);
  if (icon > 0) {
    vec2 p = vShape.xy / max(min(vShape.z, vShape.w), 1e-4);
    float d = IconDistance(icon, p);
    float cover = clamp(0.5 - d / max(fwidth(d), 1e-4), 0.0, 1.0) * vIconColor.a;
    // The icon over the fill, as if painted on it.
    float alpha = cover + base.a * (1.0 - cover);
    vec3 rgb = alpha > 0.0 ? (vIconColor.rgb * cover + base.rgb * base.a * (1.0 - cover)) / alpha
                           : base.rgb;
    fragColor = vec4(rgb, alpha);
    return;
  }
  fragColor = base;
}
