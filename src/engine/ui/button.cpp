#include "engine/ui/button.h"

namespace engine {

void Button::Press() {
  onClick.Invoke();
}

}  // namespace engine
