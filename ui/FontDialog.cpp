#include <windows.h>

#include <commdlg.h>

#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Dialogs.h"
#include "ui/Geometry.h"

namespace ui {

bool FontDialog::Execute() {
  return Application::Instance().Dialogs().RunFontDialog(font);
}

LOGFONTW FontDialogStart(const FontValue& font, int dpi) {
  return ToLogFont(font, dpi);
}

// The size is the one chosen in the dialog (iPointSize, in tenths), never worked back from
// the height, which is scaled for the screen and rounded.
FontValue FontDialogResult(const LOGFONTW& chosen, int pointSizeTenths, COLORREF color) {
  FontValue font;
  font.name = chosen.lfFaceName;
  font.size = pointSizeTenths / 10;
  font.color = static_cast<ColorValue>(color & 0x00FFFFFFu);
  font.bold = chosen.lfWeight >= FW_BOLD;
  font.italic = chosen.lfItalic != 0;
  font.underline = chosen.lfUnderline != 0;
  font.strikeOut = chosen.lfStrikeOut != 0;
  font.charset = chosen.lfCharSet;
  return font;
}

bool SystemDialogs::RunFontDialog(FontValue& font) {
  FlushDeferred();
  LOGFONTW logFont = FontDialogStart(font, ScreenDpi());
  CHOOSEFONTW request{};
  request.lStructSize = sizeof(request);
  request.hwndOwner = Application::Instance().MainWindow();
  request.lpLogFont = &logFont;
  request.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
  request.rgbColors = ToColorRef(font.color);
  if (!ChooseFontW(&request)) return false;
  font = FontDialogResult(logFont, request.iPointSize, request.rgbColors);
  return true;
}

}  // namespace ui
