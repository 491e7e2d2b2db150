/*
 * Produces the starter text for a new lesson or illustration, together with a drawing for its
 * picture. The texts are raw string literals holding markers between @ signs; make_template picks
 * the text for the kind, then replace_all puts the caller's values in place of the markers. The #
 * lines inside the literals are part of the result and reach the user, so they have to stay true
 * to what the source form accepts. Nothing is written to disk here: both texts go back to the
 * caller in a Template.
 */
#include "tools/fmrtool/template.h"

namespace fmrtool {
namespace {

// The fields every document has, explained where they stand.
constexpr char lesson_head[] = R"(fmr-source 1
# A lesson of your own. Lines starting with # are comments. The whole form is described in
# fmr-source.md and the way to a lesson in the menus in authoring.md (both installed with the
# manual pages, under share/doc/fore-mentor). Try it as you edit:
#   fmrtool preview @NAME@.fms          (redraws each time you save)
#   fmrtool add @NAME@.fms              (puts it into your tutorial)

# A lesson is listed in the menus; an illustration is opened only by a key.
kind lesson
# Its number: the catalogue lists lessons in number order, and Left and Right page from one to
# the next. The bundled documents stay below 100; keep yours above. No two may share one.
lesson @NUMBER@
# The title in the related-pattern list: at most 9 characters.
title My Drill
# The summary beside it in the list: up to 19 lines of 54 characters, wrapped by themselves.
summary A practice drill of your own for the slice: why the ball curves to the right, and how to feel a clubface that is square to the path at impact.
# The function keys, F1 first: the label the key legend shows, and the document it opens (an
# illustration of ILLUS/ or a lesson of LESSON/). Every lesson the text names needs its key.
key Grip GRIP.FMR
key "Lesson 1" LESSON1.FMR
# The problems whose menus list this lesson, as the menus name them: Slice, Hook, Pull, Push,
# Pull Slice, Push Slice, No Distance, Undercutting, Too High, Too Low, No Driver, Thin, Fat,
# Toeing, Shanking, Poor Overall, Poor Putting, Poor Chipping, Poor Pitching, Poor Sandshots.
keyword Slice
# Page 1 can be drawn over another document's page 1 (the bundled flight lessons use
# OVFLIGHT.FMR) and play that overlay's animations, named in LESSON/anima.dat:
#   overlay OVFLIGHT.FMR
#   animation NAME
# Page 1 then leaves columns 42 to 77 to the overlay.
)";

// Follows lesson_head directly; the line break after the opening parenthesis gives the blank line
// between them. The frames are laid out by hand to fit 78 columns: the heading at column 2, 64
// wide, ends at 65, and the page number takes 66 to 77. The body, 38 wide, ends at 39, two columns
// short of the picture at 42. The 36 columns from 42 to 77 hold 288 pixels, 8 to a column. "Page 1
// of 2" is plain text, to be changed by hand when pages are added, and "Press F1" relies on Grip
// being the first key in lesson_head.
constexpr char lesson_pages[] = R"(
# ---- page 1: the text in columns 2 to 39, the picture from column 42, row 3.
# The picture is an SVG (or PNG) drawing made as wide as "width" says, in page pixels (288 fill
# the column beside the text); its rows follow from its proportions. Draw in square units: a
# page pixel is 2.4 times as tall as it is wide, and the reduction to one bit allows for it.
picture page 1 left 42 top 3 image @DRAWING@ width 288
# A story is one flow of text through its frames: "frame page P left L top T width W rows R"
# places the text at column L, row T (the page has 78 columns and 23 rows). Text lines start
# with |; *stars* mark emphasis (drawn reversed); write a paragraph as one line.
story
frame page 1 left 2 top 1 width 64 rows 1
| *MY DRILL: SQUARE TO THE PATH*
story
frame page 1 left 66 top 1 width 12 rows 1
| * Page 1 of 2*
story
frame page 1 left 2 top 3 width 38 rows 21
| A slice curves to the right because the clubface is *open to the path* at impact: pointing right of the way the clubhead is travelling.
|
| The ball starts mostly where the face points, and curves away from the path. Lesson 1 tells the whole story.
|
| Press F1 for the grip that lets the face return square.

# ---- page 2: text only, across the page.
story
frame page 2 left 2 top 1 width 64 rows 1
| *MY DRILL: THE PRACTICE*
story
frame page 2 left 66 top 1 width 12 rows 1
| * Page 2 of 2*
story
frame page 2 left 2 top 3 width 76 rows 21
| Lay a club on the ground along your target line, a foot outside the ball. Make half swings that start the ball on the line and let it curve as little as it will.
|
| *Watch the start:* the ball starts where the face points. A ball that starts left of the line had a face pointing left; one that starts right, a face pointing right.
|
| *Watch the curve:* any curve to the right says the face was still open to the path. Close it a little with the grip, not with a twist of the hands at impact.
|
| Ten balls, then ten full swings. Press Left to read page 1 again.
)";

// A whole source in one piece, with no @NUMBER@ marker because an illustration has no lesson line.
// At 8 pixels to a column the picture's 400 pixels take 50 columns, 2 to 51, which leaves column
// 52 clear before the caption at 53. The caption is 25 wide and so ends at 77. The 167 rows come
// from the square drawing: 400 / 2.4 is about 166.7. A change to the width therefore moves the
// caption's left edge and the figures in the # lines too.
constexpr char illustration_source[] = R"(fmr-source 1
# An illustration of your own: opened by a key of a lesson ("key LABEL @NAME@.FMR"), never
# listed in the menus. Lines starting with # are comments. The whole form is described in
# fmr-source.md and the way to a document in the menus in authoring.md (both installed with the
# manual pages, under share/doc/fore-mentor). Try it as you edit:
#   fmrtool preview @NAME@.fms          (redraws each time you save)
#   fmrtool add @NAME@.fms              (puts it into your tutorial)
kind illustration
# The title, kept in the file; the viewer does not show it.
title My Aim
# Its own keys open further illustrations only (an illustration opens no lessons).
key Address ADDRESS.FMR

# ---- page 1: the drawing at column 2, row 3 (400 page pixels wide, up to 167 rows),
# the caption in columns 53 to 77. The picture is an SVG (or PNG) drawing made as wide as
# "width" says, in page pixels; its rows follow from its proportions. Draw in square units: a
# page pixel is 2.4 times as tall as it is wide, and the reduction to one bit allows for it.
picture page 1 left 2 top 3 image @DRAWING@ width 400
story
frame page 1 left 2 top 1 width 76 rows 1
| *AIM AT A TARGET*
story
frame page 1 left 53 top 3 width 25 rows 21
| The ball, the target line and the flag, seen from behind the ball.
|
| *Aim the face first*: the ball starts mostly where it points.
|
| Then set the feet, hips and shoulders *parallel* to the target line.
)";

// A flag, a ball and the target line between them, as the golfer sees them from behind: line
// work 10 units wide and text 60 units tall, as the library draws.
constexpr char drawing[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000" viewBox="0 0 1000 1000">
<!-- Your drawing. Draw in square units; fmrtool compile makes it as wide as the picture's
     "width" and 2.4 times flatter, as a page pixel is that much taller than wide. Lines of 8 to
     12 units stay solid; grey fills come out dithered; keep text 44 units tall or more. -->
<rect width="1000" height="1000" fill="white"/>
<g fill="none" stroke="black" stroke-width="10" stroke-linecap="round" stroke-linejoin="round" font-family="DejaVu Sans" font-weight="bold">
<text x="500" y="90" font-size="60" text-anchor="middle" fill="black" stroke="black" stroke-width="3">TARGET</text>
<path d="M500,860 V200" stroke-dasharray="40 30"/>
<path d="M500,330 V140" stroke-width="12"/>
<path d="M500,140 L640,185 L500,230 Z" fill="black"/>
<ellipse cx="500" cy="340" rx="90" ry="30" fill="#999999"/>
<circle cx="500" cy="880" r="45" fill="white" stroke-width="12"/>
<path d="M300,960 H700" stroke-width="8"/>
</g>
</svg>
)";

// Changes s in place. from must not be empty, since an empty string is found at every position and
// the loop would not end.
void replace_all(std::string& s, const std::string& from, const std::string& to) {
  // The search goes on after the inserted text, so a value that contains its own marker is not
  // expanded again. With DRILL for @NAME@, "@NAME@.fms" becomes "DRILL.fms" and the next search
  // starts at 5, on the dot.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

// name goes in without an extension, as the texts add .fms or .FMR themselves. drawing_file lands
// in the picture line, and images are looked up relative to the source's folder, so the drawing
// has to be saved under that name from there.
Template make_template(TemplateKind kind, const std::string& name, const std::string& drawing_file,
                       int number) {
  Template t;
  // The first half has to become a std::string before the +, because two character arrays cannot
  // be added.
  t.source = kind == TemplateKind::lesson ? std::string(lesson_head) + lesson_pages
                                          : std::string(illustration_source);
  // Each pass runs over the whole text, including what earlier passes put in, so a name that held
  // @DRAWING@ or @NUMBER@ would itself be changed by the later ones.
  replace_all(t.source, "@NAME@", name);
  replace_all(t.source, "@DRAWING@", drawing_file);
  // Finds its marker only in the lesson text; for an illustration the number has no effect.
  replace_all(t.source, "@NUMBER@", std::to_string(number));
  // The same drawing serves both kinds and is returned as it stands, with no markers replaced.
  // Being square, it comes out 120 rows high at the lesson's width of 288 (288 / 2.4).
  t.drawing = drawing;
  return t;
}

}  // namespace fmrtool
