#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

// Owners of the window system's handles that a form or control makes for itself; each
// destroys its handle once, when it goes or is reset.
namespace ui {

struct MenuDestroyer {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
struct AcceleratorDestroyer {
  void operator()(HACCEL keys) const { DestroyAcceleratorTable(keys); }
};
struct BrushDestroyer {
  void operator()(HBRUSH brush) const { DeleteObject(brush); }
};

using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer>;
using AcceleratorHandle = std::unique_ptr<std::remove_pointer_t<HACCEL>, AcceleratorDestroyer>;
using BrushHandle = std::unique_ptr<std::remove_pointer_t<HBRUSH>, BrushDestroyer>;

}  // namespace ui
