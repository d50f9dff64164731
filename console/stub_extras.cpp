// Placeholder until the page viewers, option menus and calculator land.
#include "console.h"
void listmainseq() {}
void morehelp() {}
void tsurf() {}
void spectraldata() {}
void brighteststars() {}
void neareststars() {}
void whitedwarfs() {}
void mstars() {}
void giants() {}
void supergiants() {}
void readpmenu() {}
void opacities() {}
void nuclearmix() {}
void selmasslum() {}
void bolocal() {}
double sec(double a) { return a; }
