#pragma once

// One component of a vector to build: kept from the source, or replaced by `value`.
struct Dimension {
  enum class Type : int { Dimension = 0, Absolute = 1 };

  Type type = Type::Dimension;
  float value = 0.0f;

  constexpr Dimension() = default;
  constexpr Dimension(Type type, float value) : type(type), value(value) {}

  // Keep the source's component (all three are the same "keep"; the name only reads better).
  static constexpr Dimension X() { return {Type::Dimension, 0.0f}; }
  static constexpr Dimension Y() { return {Type::Dimension, 0.0f}; }
  static constexpr Dimension Z() { return {Type::Dimension, 0.0f}; }
  // Replace the component with val.
  static constexpr Dimension Value(float val) { return {Type::Absolute, val}; }
};
