#pragma once

#include <string>

#include "buttons/button_def.h"
#include "platform/child_controls.h"
#include "platform/drawing_surface.h"

namespace zel {

// What a face is drawn with besides the button itself: the button font, the face colour as
// the colour slots give it, the pen of the text colour (a pressed face's inner edge) and the
// border text colour (texts above and below a face).
struct ButtonLook {
  FontRequest font;
  Rgb face = ButtonDef::kDefaultColour;
  Rgb textPen = 0x000000;
  Rgb borderText = 0x808080;
  // The bitmap of a bitmap face may be read (a host's button names a file only the host
  // rule lets through); otherwise the stand-in picture is drawn.
  bool pictureReadable = true;
};

// The colour of a text inside a face: white on black, dark blue and dark yellow faces,
// green on dark red and grey faces, black on all others.
Rgb ContrastColour(Rgb face);

// Draws one of the two pictures of a button into its control's canvas: the face by the flags
// (icon, bitmap, invisible, flat or the 3D push button), then the text inside it, above or
// below it. cell is the grid's cell size; the control covers the button's cells less a pixel.
void DrawButtonFace(ControlCanvas& canvas, const ButtonDef& button, Size cell,
                    const ButtonLook& look, ControlFace face);

// The program's icons a face can show, drawn 32 by 32 from `at`: "MY_BUTTON", "MAINICON",
// "1DEFAULT", "ZEL_1".."ZEL_9", "TERMINAL_1".."TERMINAL_3" (in any case). False for another
// name, and then nothing is drawn.
bool DrawProgramIcon(ControlCanvas& canvas, Point at, const std::string& name);

// The stand-in of a picture that cannot be read: a grey box with a question mark.
void DrawMissingPicture(ControlCanvas& canvas, const Rect& box);

}  // namespace zel
