#pragma once

// Which local property of a transform an animator drives.
enum class TransformProperty : int { None = 0, Position = 1, Rotation = 2, Scale = 3 };
