// Console and menus: the console input convention every prompt uses, the
// main menu loop, the page viewers, the option menus and the
// bolometric-angle calculator.
#ifndef PELOR_CONSOLE_H
#define PELOR_CONSOLE_H

#include <string>

// ---- Console input convention ----
// Reads one whitespace-delimited token (whole) into `value`. At end of input
// the program ends with status 0 and a note on standard error.
void readtoken();
// Reads a token and returns its number (also left in `d`).
double readnumber();
// Reads a token and returns its number truncated toward zero.
int readint();
// "%d" scan straight from the input: optional sign and decimal digits,
// saturated to the int range. With no digit, only leading white space is
// consumed and `target` keeps its value.
void scanint(int& target);
// The longest leading decimal number of a token (0.0 when there is none).
double atofc(const std::string& token);
// A number truncated toward zero and saturated to the int range; NaN gives 0.
int toint(double v);
// Ends the program at exhausted input: status 0, one note on standard error.
[[noreturn]] void endofinput();

// ---- Main menu ----
void menuloop();
// Handles the command-line options; returns the exit status when the
// program is to end there, -1 to go on into the menu.
int commandline(int argc, char** argv);

// ---- Page viewers ----
void listmainseq();
void morehelp();
void tsurf();
void spectraldata();
void brighteststars();
void neareststars();
void whitedwarfs();
void mstars();
void giants();
void supergiants();
void readpmenu();

// ---- Option menus ----
void opacities();
void nuclearmix();
void selmasslum();

// ---- Bolometric-angle calculator ----
void bolocal();
double sec(double a);

#endif
