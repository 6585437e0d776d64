// The readers of the page and pen options, and the sheets they shape.
#include "driver/options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(PenWidthOption, EveryPenThenSome) {
  PenControls pens;
  std::string why;
  ASSERT_TRUE(ParsePenWidths("0.25,4=0.7,255=0", pens, why));
  EXPECT_TRUE(why.empty());
  EXPECT_FLOAT_EQ(pens.width[0], 0.25f);
  EXPECT_FLOAT_EQ(pens.width[1], 0.25f);
  EXPECT_FLOAT_EQ(pens.width[4], 0.7f);
  EXPECT_FLOAT_EQ(pens.width[255], 0.0f);
  EXPECT_TRUE(pens.Any());
}

TEST(PenWidthOption, RefusedValuesLeaveThePensAlone) {
  for (const char* text : {"", "x", "-1", "20.5", "1=", "=1", "256=0.3", "0.3,,", "1,5",
                           "4=0.3,0.5", "0.3;", "nan", "inf", "1e400"}) {
    PenControls pens;
    std::string why;
    EXPECT_FALSE(ParsePenWidths(text, pens, why)) << text;
    EXPECT_EQ(why.rfind(std::string("Option -W") + text + ": ", 0), 0u) << why;
    EXPECT_FALSE(pens.Any()) << text;
  }
}

TEST(PenColourOption, NamesAndHexDigits) {
  PenControls pens;
  std::string why;
  ASSERT_TRUE(ParsePenColours("black,2=#FF0000,3=00ff80,4=Yellow", pens, why));
  EXPECT_FALSE(pens.hasColour[0]);  // every pen but pen 0
  ASSERT_TRUE(pens.hasColour[1] && pens.hasColour[255]);
  EXPECT_FLOAT_EQ(pens.colour[1][0], 0);
  EXPECT_FLOAT_EQ(pens.colour[2][0], 100);
  EXPECT_FLOAT_EQ(pens.colour[2][1], 0);
  EXPECT_FLOAT_EQ(pens.colour[3][1], 100);
  EXPECT_NEAR(pens.colour[3][2], 128 * 100.0 / 255, 1e-4);
  EXPECT_FLOAT_EQ(pens.colour[4][2], 0);
  EXPECT_FLOAT_EQ(pens.colour[4][0], 100);
  for (const char* text : {"", "purple", "4=", "4=#12345", "4=gg0000", "300=red", "#1234567",
                           "2=red,black"}) {
    PenControls none;
    EXPECT_FALSE(ParsePenColours(text, none, why)) << text;
    EXPECT_FALSE(none.Any()) << text;
  }
}

TEST(TurnOption, QuartersOnly) {
  std::string why;
  for (int t : {0, 90, 180, 270}) {
    int turn = -1;
    EXPECT_TRUE(ParseTurn(std::to_string(t).c_str(), turn, why));
    EXPECT_EQ(turn, t);
  }
  for (const char* text : {"", "45", "-90", "360", "90x", "090"}) {
    int turn = 7;
    EXPECT_FALSE(ParseTurn(text, turn, why)) << text;
    EXPECT_EQ(turn, 7);
  }
}

TEST(PictureSizeOption, MillimetresToPoints) {
  std::string why;
  PaperChoice paper;
  ASSERT_TRUE(ParsePictureSize("254x25.4", paper, why));
  EXPECT_DOUBLE_EQ(paper.boxWidth, 720);  // 10 inches
  EXPECT_DOUBLE_EQ(paper.boxHeight, 72);
  ASSERT_TRUE(ParsePictureSize("X127", paper, why));
  EXPECT_EQ(paper.boxWidth, 0);
  EXPECT_DOUBLE_EQ(paper.boxHeight, 360);
  for (const char* text : {"", "0x3", "x", "200x", "200x-1", "axb", "40000", "1,5"}) {
    PaperChoice none;
    EXPECT_FALSE(ParsePictureSize(text, none, why)) << text;
    EXPECT_EQ(none.boxWidth, 0);
  }
}

TEST(PageRangeOption, Forms) {
  struct Case {
    const char* text;
    int first, last;
  };
  for (const Case& c : {Case{"2", 2, 2}, Case{"2:3", 2, 3}, Case{"2-3", 2, 3}, Case{"2:", 2, 0},
                        Case{":3", 1, 3}, Case{"1:1", 1, 1}}) {
    PageRange pages;
    std::string why;
    ASSERT_TRUE(ParsePageRange(c.text, pages, why)) << c.text;
    EXPECT_EQ(pages.first, c.first) << c.text;
    EXPECT_EQ(pages.last, c.last) << c.text;
  }
  for (const char* text : {"", "0", "3:2", ":", "a", "2:x", "1:2:3", "99999999999"}) {
    PageRange pages;
    std::string why;
    EXPECT_FALSE(ParsePageRange(text, pages, why)) << text;
    EXPECT_TRUE(pages.All());
  }
  PageRange two{2, 3};
  EXPECT_FALSE(two.Wants(1));
  EXPECT_TRUE(two.Wants(2));
  EXPECT_TRUE(two.Wants(3));
  EXPECT_FALSE(two.Wants(4));
}

TEST(NamedPaper, ExactToThePoint) {
  PaperChoice paper;
  ASSERT_TRUE(ParsePaperChoice("a4", paper));
  EXPECT_NEAR(paper.width, 595.2756, 1e-4);  // 210 mm * 72 / 25.4
  EXPECT_NEAR(paper.height, 841.8898, 1e-4);
  ASSERT_TRUE(ParsePaperChoice("letter,landscape", paper));
  EXPECT_DOUBLE_EQ(paper.width, 792);
  EXPECT_DOUBLE_EQ(paper.height, 612);
  ASSERT_TRUE(ParsePaperChoice("legal", paper));
  EXPECT_DOUBLE_EQ(paper.height, 1008);
}

TEST(TurnedSheet, SidesSwapAndThePictureLandsOnIt) {
  // A drawing 200 x 100 pt from (10, 20), turned a quarter.
  const Extent drawing{10, 20, 210, 120, false};
  PaperChoice paper;
  paper.turn = 90;
  const Sheet sheet = SheetFor(drawing, paper);
  EXPECT_DOUBLE_EQ(sheet.width, 100);
  EXPECT_DOUBLE_EQ(sheet.height, 200);
  // Every corner lands on the sheet's corners.
  Extent landed;
  for (double x : {drawing.x0, drawing.x1})
    for (double y : {drawing.y0, drawing.y1}) {
      double sx = 0, sy = 0;
      SheetMap(sheet, x, y, sx, sy);
      landed.Add(sx, sy);
    }
  EXPECT_NEAR(landed.x0, 0, 1e-9);
  EXPECT_NEAR(landed.y0, 0, 1e-9);
  EXPECT_NEAR(landed.x1, 100, 1e-9);
  EXPECT_NEAR(landed.y1, 200, 1e-9);
  // The lower left corner of the drawing goes to the lower right.
  double sx = 0, sy = 0;
  SheetMap(sheet, 10, 20, sx, sy);
  EXPECT_NEAR(sx, 100, 1e-9);
  EXPECT_NEAR(sy, 0, 1e-9);
}

TEST(PictureBox, FittedAspectKept) {
  const Extent drawing{0, 0, 400, 100, false};
  PaperChoice paper;
  paper.boxWidth = 200;
  paper.boxHeight = 200;
  Sheet sheet = SheetFor(drawing, paper);
  EXPECT_DOUBLE_EQ(sheet.scale, 0.5);
  EXPECT_DOUBLE_EQ(sheet.width, 200);
  EXPECT_DOUBLE_EQ(sheet.height, 50);
  // On a named paper the picture keeps the box's size, centred.
  ASSERT_TRUE(ParsePaperChoice("a4,landscape", paper));
  sheet = SheetFor(drawing, paper);
  EXPECT_DOUBLE_EQ(sheet.scale, 0.5);
  EXPECT_NEAR(sheet.originX, (841.8898 - 200) / 2, 1e-4);
  EXPECT_FALSE(sheet.clip.on);
  // A picture larger than the paper is cut at its edges.
  paper.boxWidth = 2000;
  paper.boxHeight = 0;
  sheet = SheetFor(drawing, paper);
  EXPECT_DOUBLE_EQ(sheet.scale, 5);
  EXPECT_TRUE(sheet.clip.on);
}

}  // namespace
