#include "tools/fmrtool/commands.h"

namespace fmrtool {
namespace {

constexpr CommandHelp commands[] = {
    {"info FILE [--json]",
     "the header and the information block: kind, number, title, summary, overlay, keys, "
     "animations, keywords"},
    {"dump FILE", "stories with their frames and text, pictures"},
    {"layout IN", "every row of every frame: start offset, advance, shown"},
    {"render [--font FONT] [--hercules] IN PAGE OUT",
     "a page as the viewer draws it, as PBM or (OUT.png) PNG; the font is the installed "
     "library's standard.fnt unless --font names another"},
    {"new DIR [--kind lesson|illustration]",
     "a lesson (or illustration) of your own to start from: DIR/NAME.fms, every field filled in "
     "and explained, and a drawing for its picture, DIR/name.svg"},
    {"compile SRC OUT",
     "a document source (the plain-text source form) into a document; SVG and PNG drawings are "
     "made one-bit pictures as the library's art is"},
    {"decompile IN DIR", "a document into DIR/NAME.fms and its picture files, byte for byte"},
    {"resave IN OUT", "load and save again, in the canonical layout"},
    {"lint HOME [--sources DIR]",
     "checks a whole library: keywords, files on their disks, key targets, animations, fit"},
    {"lint SRC.fms [--data DIR]",
     "checks one source as it would stand in the library (or in the home DIR), naming the line "
     "of each problem"},
    {"preview SRC [--ui window|terminal|headless] [--data DIR] [--script FILE --out DIR]",
     "shows the document as the tutorial does (key legend, overlay, animations; Left and Right "
     "page, ESC ends), drawn again each time the source or a picture is saved; lint's findings "
     "by file and line on the picture and on standard error"},
    {"add SRC... [--data DIR]",
     "compiles the sources (or takes .FMR documents) into your home (or DIR), LESSON/ or ILLUS/ "
     "by kind, beside the bundled ones; refuses a name or lesson number already there"},
    {"remove NAME [--data DIR]", "takes a document you added out of your home (or DIR) again"},
    {"--help", "the commands and what they do"},
    {"--version", "fmrtool's version"},
};

}  // namespace

std::span<const CommandHelp> command_help() { return commands; }

}  // namespace fmrtool
