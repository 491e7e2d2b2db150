#include "host/keys/key_help.h"

namespace hostkeys {
namespace {

constexpr KeyHelp program[] = {
    {"Up, Down", "move the highlight in a menu or a list"},
    {"RETURN",
     "choose the highlighted item; in a lesson shown by a text search, the next place "
     "the text is found"},
    {"ESC", "back to the screen before; in the Main Menu, leave Fore Mentor (it asks first)"},
    {"F1", "help on the highlighted item of the Main Menu and the problem menus"},
    {"F2", "the credits"},
    {"F3", "the video menu (in the Main Menu and the list of lessons)"},
    {"F10", "the printer menu; in a lesson or an illustration, print it"},
    {"Left, Right", "in a lesson, the page before and the next, on into the lessons beside it"},
    {"F1 ... F9", "in a lesson, the illustrations and lessons the key legend below the page names"},
    {"Home", "in a lesson, back to the lesson you jumped from with a function key"},
};

constexpr KeyHelp window[] = {
    {"F11, Alt+Enter", "fullscreen on and off"},
    {"F12", "the list of these keys over the picture; any key closes it"},
    {"Ctrl+F4", "the next diskette of drive A: (answers a disk prompt)"},
    {"Ctrl+Shift+F4", "the next diskette of drive B:"},
    {"Ctrl+F5", "a screenshot as the window shows it, a PNG in the home's screenshots/ folder"},
    {"Ctrl+F9", "end the run at once, saving nothing (printer.dat stays as it was)"},
    {"NUM-LOCK", "the program's NUM-LOCK, for the keypad"},
    {"closing the window", "leave Fore Mentor as its Exit does: the settings are saved"},
};

constexpr KeyHelp browser[] = {
    {"Fullscreen", "the page's button: fullscreen on and off"},
    {"Screenshot", "the page's button: the screen as a PNG download"},
    {"Next diskette", "the page's button, in diskette mode: the next diskette of drive A:"},
    {"Key bar", "on a touch screen, the keys the program reads; Type raises the keyboard"},
    {"Swipe left, right", "on the screen: Right and Left, a lesson's next page and the one before"},
    {"NUM-LOCK", "the program's NUM-LOCK, for the keypad"},
    {"Tab, Shift+Tab", "move between the screen and the page's buttons (the program reads no Tab)"},
};

// Terminals send no NUM-LOCK key, and many no Ctrl+F4: these have Ctrl letters the program
// does not read.
constexpr KeyHelp terminal[] = {
    {"Ctrl+C, Ctrl+F9",
     "end the run at once (printer.dat stays as it was); Ctrl+C with status 130, as SIGINT"},
    {"Ctrl+F4, Ctrl+N", "the next diskette of drive A: (answers a disk prompt)"},
    {"Ctrl+Shift+F4, Ctrl+O", "the next diskette of drive B:"},
    {"Ctrl+K", "the program's NUM-LOCK on and off, for the keypad"},
    {"Ctrl+L", "draw the whole screen again"},
    {"ESC 1 ... ESC 0, Alt+1 ... Alt+0",
     "F1 ... F10, for keyboards and terminals whose function keys do not arrive (ESC, then the "
     "digit within a moment)"},
    {"Ctrl+R", "the plain-lines reading for screen readers (--reader) on and off"},
    {"F12, Ctrl+G", "the list of these keys over the screen; any key closes it"},
};

}  // namespace

std::span<const KeyHelp> program_keys() { return program; }
std::span<const KeyHelp> window_keys() { return window; }
std::span<const KeyHelp> browser_keys() { return browser; }
std::span<const KeyHelp> terminal_keys() { return terminal; }

}  // namespace hostkeys
