// Values of the options that shape plot files' pages and the run's console:
// pens (-W, -F), turn (-R), picture size (-M), pages (-n). Each reader takes
// the text after the option's letter and gives false, with the one line
// that says what is accepted, for anything else.
#ifndef KORVID_DRIVER_OPTIONS_H_
#define KORVID_DRIVER_OPTIONS_H_

#include <string>

#include "hpgl/plot_state.h"
#include "render/sheet.h"

/// -W: pen widths in mm, 0 to 20: "0.35" for every pen, "1=0.5,2=0.25" per
/// pen (0 to 255), or both ("0.25,4=0.7"). Adds to `pens`.
[[nodiscard]] bool ParsePenWidths(const char* text, PenControls& pens, std::string& why);
/// -F: pen colours: "COLOUR" for every pen but pen 0, "4=COLOUR,..." per
/// pen; a colour is a name (black, white, red, green, blue, cyan, magenta,
/// yellow, orange, grey) or six hexadecimal digits, "#" before them allowed.
[[nodiscard]] bool ParsePenColours(const char* text, PenControls& pens, std::string& why);
/// -R: the drawing's turn, 0, 90, 180 or 270 degrees counterclockwise.
[[nodiscard]] bool ParseTurn(const char* text, int& turn, std::string& why);
/// -M: the picture's size in mm, "WIDTHxHEIGHT", "WIDTH" or "xHEIGHT", each
/// above 0 and at most 35,000; into `paper`'s box, in points.
[[nodiscard]] bool ParsePictureSize(const char* text, PaperChoice& paper, std::string& why);
/// -n: pages "N", "FIRST:LAST", "FIRST:" (to the end) or ":LAST", counted
/// from 1 ("-" may stand for ":").
[[nodiscard]] bool ParsePageRange(const char* text, PageRange& pages, std::string& why);

#endif  // KORVID_DRIVER_OPTIONS_H_
