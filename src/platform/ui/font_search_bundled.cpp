// The browser's fonts: there is no fontconfig and no system font folder, so the build packs
// DejaVu Sans and its bold face into the data package, at these paths.

#include "platform/ui/font_search.h"

namespace sb {

FontFiles findSystemFonts() {
  return {"/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans-Bold.ttf"};
}

}  // namespace sb
