// Interpreter state of the HP-GL/2 geometry and set-up commands: arcs,
// ticks, user line types, line attributes, pen width units, the rotated
// coordinate system, hatching, and what plot files need of a plotter.
#ifndef KORVID_HPGL_GEOM_STATE_H_
#define KORVID_HPGL_GEOM_STATE_H_

/// User line types 1 to 8 (UL); index 0 is unused.
constexpr int kUserLineTypes = 9;
constexpr int kUserLineGaps = 20;  ///< dashes and gaps of one user line type

/// PostScript's line cap and join codes.
constexpr int kCapButt = 0;
constexpr int kCapRound = 1;
constexpr int kCapSquare = 2;
constexpr int kJoinMiter = 0;
constexpr int kJoinRound = 1;
constexpr int kJoinBevel = 2;

struct PlotGeom {
  // --- Arcs and curves -----------------------------------------------------
  int chordMode = 0;             ///< CT: 0 chord angles in degrees, 1 deviation in user units
  /// Where the pen stands while polygon mode records (user units): PU and
  /// PD do not move the current point then, but arcs start from here.
  double polyAtX = 0, polyAtY = 0;
  /// Plot files: the subpolygon being recorded begins at (subStartX,
  /// subStartY), user units; `subDrawn` once a line was recorded since;
  /// `subNext` when the next point begins a new one (after PM1 or a circle).
  double subStartX = 0, subStartY = 0;
  bool subDrawn = false;
  bool subNext = false;

  // --- Lettering ------------------------------------------------------------
  /// Plot files: the carriage-return point, where CR in a label and CP
  /// without numbers take the pen back to (pt, page), valid while the pen
  /// stands where the last label or CP left it (`crPenX`, `crPenY`): LB
  /// goes on from there, and CR returns to the start of the whole label.
  bool crSet = false;
  double crX = 0, crY = 0;
  double crPenX = 0, crPenY = 0;

  // --- Ticks ---------------------------------------------------------------
  float tickPlus = 0.5f;   ///< TL: up or right, % of the P1-P2 extent across the tick
  float tickMinus = 0.5f;  ///< TL: down or left, %

  // --- Pens and lines ------------------------------------------------------
  int widthUnit = 0;  ///< WU: 0 millimetres, 1 % of the P1-P2 diagonal
  int penCount = 0;   ///< NP: palette size given by the file, 0 before any NP
  /// UL: which line types the file redefined, and their dash and gap
  /// lengths in % of the pattern (dash first).
  bool userLine[kUserLineTypes] = {};
  int userCount[kUserLineTypes] = {};
  float userSegments[kUserLineTypes][kUserLineGaps] = {};
  /// LA: whether a line attribute has been set, and the values in force
  /// (PostScript codes); until LA the page start's round caps hold.
  bool lineSet = false;
  int lineCap = kCapRound;
  int lineJoin = kJoinMiter;
  float miterLimit = 5;
  bool transparent = true;  ///< TR

  // --- Coordinate system ---------------------------------------------------
  int rotation = 0;  ///< RO: 0, 90, 180 or 270 degrees

  // --- Plot files ----------------------------------------------------------
  bool scaled = false;     ///< SC with four numbers is in force (plot files)
  /// SC's request as given, for IP and IR to scale anew: its type (0
  /// anisotropic, 1 isotropic, 2 factors), its four numbers and, for type
  /// 1, where the window lies in the spare room (% left, % bottom).
  int scaleType = 0;
  float scaleRequest[4] = {0, 0, 0, 0};
  float scaleLeft = 50, scaleBottom = 50;
  bool sizeGiven = false;  ///< a PS set the plot size (plot files keep it over IN)
  float sizeLength = 0, sizeWidth = 0;  ///< that size, pu
  /// PS gave a length alone: the sheet is that long along X, and across as
  /// wide as the drawing needs (the paper's width is the plotter's).
  bool lengthAlone = false;
  /// A printer job set the page around the HP-GL/2 picture (PCL's page and
  /// picture frame, or PJL's paper): a PS in it is ignored. The page's
  /// corners, pt, from P1's default corner (the frame's lower left).
  bool jobPage = false;
  double jobSheet[4] = {0, 0, 0, 0};
  /// PJL said the sheet is portrait: a landscape PS sheet is turned upright.
  bool jobPortrait = false;
  float hatchSpacing[2] = {0, 0};  ///< FT 3 and FT 4 spacing, user units; 0: 1 % of the diagonal
  float hatchAngle[2] = {0, 0};    ///< FT 3 and FT 4 angle, degrees
  int fillRule = 0;                ///< FP: 0 even-odd, 1 non-zero winding

  // --- What each page of a plot file takes over from the one before ------
  bool penColourSet = false;  ///< SP or PC wrote the colour of the pen in hand
  bool penWidthSet = false;   ///< PW or WU wrote a line width
  int dashCount = 0;          ///< dashes and gaps of LT's pattern in force; 0 solid
  double dash[kUserLineGaps] = {};  ///< that pattern, points
};

#endif  // KORVID_HPGL_GEOM_STATE_H_
