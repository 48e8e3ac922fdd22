/*
 * Keeps the text of the help pages and shows them over the main screen one at a time until Esc.
 * show_help() holds the page number and waits for keys; draw_help_page() turns that number into an
 * entry of kHelpPages and writes its rows, 4 to 23, from top to bottom. Nothing is cleared between
 * pages, so a page has to cover what the one before it left, which is why the texts carry trailing
 * blanks. The frame is not redrawn here, and the main screen comes back when the control loop
 * draws the menu and the values again.
 */
#include "screens/help_screen.h"

#include <string>

#include "console/colours.h"
#include "console/keys.h"
#include "screens/main_screen.h"

namespace configqx {

// The three help pages. A row of 70 blanks covers only the columns of the
// text; an empty row blanks the whole inside of the frame.
const std::array<HelpPage, 3> kHelpPages = {{
    {
        "                          >> HELP SCREEN #1 <<               ",
        {{
            "",
            "<1> Will allow you to choose a short-cut key combination that will    ",
            "    start QX-TERRAnov, as configured with the options chosen.         ",
            "    For example, the default key combination is <QXS>, and you may    ",
            "    want to configure the default file storage location to be the     ",
            "    A drive, and use the key combination <QXA> to start QX-TERRAnov.  ",
            "    You may create as many combinations of configuration as you       ",
            "    wish, as long as each one has a different name.                   ",
            "",
            "    Note that if you enter the name of a previously defined key       ",
            "    combination, its previously defined configuration will  be        ",
            "    shown as default choices.  This means you should choose the       ",
            "    name FIRST, then revise the configuration options.                ",
            "",
            "",
            "",
            "",
            "",
        }},
        "Press <Esc> when done, or <H> for next screen. ",
    },
    {
        "                          >> HELP SCREEN #2 <<               ",
        {{
            "",
            "<2> Will allow you to toggle between several locations for storage    ",
            "    of QX-TERRAnov files.  Keep pressing <2> to see all the options,  ",
            "    stopping when you have reached the one you want.  Please note     ",
            "    this configuration program does not create any subdirectories     ",
            "    shown in the options, and you must use DOS to create them if      ",
            "    they don't already exist.                                         ",
            "",
            "<3> and <4> will toggle between storage locations for your CAD files  ",
            "    that override the locations chosen with Option <2> above.         ",
            "    Again, be sure the subdirectories exist before using QX-TERRAnov. ",
            "",
            "<5> and <6> are toggles for options that depend on your hardware.     ",
            "",
            "<7> thru <9> are toggles for hot-key options that may also be chosen  ",
            "    from within QX-TERRAnov, but may become the default if selected   ",
            "    here.                                                             ",
            "",
        }},
        "Press <Esc> when done, or <H> for next screen. ",
    },
    {
        "                          >> HELP SCREEN #3 <<               ",
        {{
            "",
            "So what does CONFIGQX do?  It simply creates a one-line batch file    ",
            "that says QX-TERR followed by option switches.  Use the DOS TYPE      ",
            "command to examine one.  You see, you may start QX-TERRAnov by just   ",
            "entering QX-TERR at the DOS prompt.  The manual explains the option   ",
            "switches that may be entered after QX-TERR, if desired.  This program ",
            "combines the desired switches together and places them after QX-TERR  ",
            "in the .BAT file.  If you are not familiar with DOS batch files, you  ",
            "should review your DOS manual.                                        ",
            "                                                                      ",
            "Note that for the batch file to work properly, it must be located in  ",
            "same subdirectory as QX-TERR.EXE and the other .EXE files, and        ",
            "therefor CONFIGQX.EXE must also be run from there.                    ",
            "",
            "                                                                      ",
            "                                                                      ",
            "                                                                      ",
            "",
        }},
        "Press <Esc> when done, or <H> for first screen.",
    },
}};

namespace {
// Colours the prompt row as well as the title.
constexpr int kTitleColour = colour::kYellow;
constexpr int kTextColour = colour::kGreen;
}  // namespace

void draw_help_page(TextConsole& console, int page) {
    // Pages count from 1 and the array from 0, so page 3 is entry 2. at() checks the index: page 0
    // gives -1, which wraps to a huge size_t and throws std::out_of_range instead of reading
    // outside the array.
    const HelpPage& p = kHelpPages.at(static_cast<std::size_t>(page - 1));
    console.set_foreground(kTitleColour);
    console.move_cursor(kHelpTitleRow, kHelpColumn);
    console.put_line(p.title);
    console.set_foreground(kTextColour);
    // Starts at row 5 and moves on once per body entry, blank or not, so after 18 entries it
    // stands at 23, the prompt's row. One more entry would push the prompt onto the frame's bottom
    // line in row 24.
    int row = kHelpTitleRow + 1;
    for (std::string_view text : p.body) {
        if (text.empty()) {
            // 78 blanks from column 2 end at column 79, so the frame's edges in columns 1 and 80
            // stay.
            console.move_cursor(row, 2);
            console.put_line(std::string(kFrameInside, ' '));
        } else {
            // From column 4, 70 characters end at column 73. A shorter line would leave the tail
            // of the previous page's line standing.
            console.move_cursor(row, kHelpColumn);
            console.put_line(text);
        }
        ++row;
    }
    console.set_foreground(kTitleColour);
    console.move_cursor(row, kHelpColumn);
    console.put_line(p.prompt);
}

// Returns with the help page still on the screen; ControlLoop::help() then leads to the menu step,
// which writes over it. Keys other than Esc and H go back to waiting without a redraw.
void show_help(TextConsole& console) {
    int page = 1;
    draw_help_page(console, page);
    for (;;) {
        const char key = console.wait_key();
        if (key == keyboard::kEsc) return;
        if (is_menu_key(key, menu_key::kHelp)) {
            // Page 1 gives 1 % 3 + 1 = 2, page 2 gives 3, and page 3 gives 0 + 1 = 1. The 3 has to
            // match the number of entries in kHelpPages.
            page = page % 3 + 1;
            draw_help_page(console, page);
        }
    }
}

}  // namespace configqx
