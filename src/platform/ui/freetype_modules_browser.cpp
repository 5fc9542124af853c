// The browser's FreeType holds only what the UI's fonts need: the TrueType driver, the sfnt
// tables it reads them with and the smooth renderer. SDL_ttf starts FreeType with
// FT_Init_FreeType, which is defined here in place of FreeType's own: that one adds every module
// the library was built with (CFF, Type 1, CID, PFR, PCF, BDF, Windows fonts, the PostScript
// hinter, the auto-hinter, SDF), some 190 KB of the page's code that no font of the game uses. The
// game's fonts carry their own hinting, so the auto-hinter has nothing to do either.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <cstdlib>
#include <initializer_list>

extern "C" {
// FreeType's module classes; each begins with its FT_Module_Class.
extern const FT_Module_Class tt_driver_class;
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class ft_smooth_renderer_class;
}

namespace {

void* allocate(FT_Memory, long size) {
  return std::malloc(static_cast<size_t>(size));
}
void release(FT_Memory, void* block) {
  std::free(block);
}
void* reallocate(FT_Memory, long, long size, void* block) {
  return std::realloc(block, static_cast<size_t>(size));
}
FT_MemoryRec_ g_memory = {nullptr, allocate, release, reallocate};

}  // namespace

FT_Error FT_Init_FreeType(FT_Library* library) {
  FT_Error error = FT_New_Library(&g_memory, library);
  if (error) return error;
  for (const FT_Module_Class* module :
       {&sfnt_module_class, &tt_driver_class, &ft_smooth_renderer_class}) {
    error = FT_Add_Module(*library, module);
    if (error) {
      FT_Done_Library(*library);
      *library = nullptr;
      return error;
    }
  }
  return 0;
}

FT_Error FT_Done_FreeType(FT_Library library) {
  return FT_Done_Library(library);
}
