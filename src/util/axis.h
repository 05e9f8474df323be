#pragma once

// Names one component of a vector.
enum class Axis : int { X = 0, Y = 1, Z = 2 };
