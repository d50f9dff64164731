// The MR modeler of menu entry 12: a model star from its mass and radius, or
// from its mass, observed luminosity and surface temperature, given a
// synthetic distance and magnitude and passed to the derivation and report.
#include <cmath>
#include <cstdio>

#include "state/elementary.h"
#include "console/input.h"
#include "console/page.h"
#include "report/report.h"
#include "state/state.h"
#include "tables/tables.h"
#include "model/model.h"

// The temperature line and the M, R, L line repeated through the dialogue.
static void showmodel()
{
    std::printf("Surface Temperature = %f degrees Kelvin.\n", surfacetemp[0]);
    std::printf("M/Msun = %f, R/Rsun = %f, L/Lsun = %f. \n", bcmratiobest[0], bcrratio[0], bclratio[0]);
}

void sketchpoly()
{
    int more = 1;
    while (more != 0) {
        readpmenu();
        std::printf("ENTER the Mass in solar masses: ");
        bcmratiobest[0] = readnumber();
        double savedmass = bcmratiobest[0];
        readpmenu();
        std::printf("M/Msun = %f.\n", bcmratiobest[0]);

        std::printf("ENTER 0 for stnd model n=3 polytrope, else 1 for n=1.5: ");
        int s = readint();
        if (s != 0 && s != 1)
            s = 0;
        starform[0] = s;
        readpmenu();
        std::printf("M/Msun = %f, starform = %d.\n", bcmratiobest[0], starform[0]);

        std::printf("The radius R may be specified directly. Then  L/Lsun is computed\n");
        std::printf("from M/Msun and Teff is computed from Teff(L/Lsun,R/Rsun).\n");
        std::printf("Alternatively R/Rsun is computed as R(L/Lsun,Teff),\n");
        std::printf("where L/Lsun & Teff are observed and L_nuclear(R,M) is computed.\n");
        std::printf("ENTER 0 to specify R, or 1 to determine R(L/Lsun,Tsurface): ");
        int choice = readint();
        if (choice != 0 && choice != 1)
            choice = 0;
        modeltype = choice;

        if (modeltype == 0.0) {
            std::printf("ENTER the Radius in solar radii: ");
            bcrratio[0] = readnumber();
            readpmenu();
            bclratio[0] = luminositymass(bcmratiobest[0]);
            double lum = bclratio[0];
            double rad = bcrratio[0];
            // Stefan-Boltzmann in solar units: T^4 = L/R^2 times the Sun's 5770 K
            surfacetemp[0] = 5770 * std::sqrt(std::sqrt(lum / (rad * rad)));
            std::printf("M/Msun = %f, R/Rsun = %f\n", bcmratiobest[0], rad);
            std::printf("Option %d Mass-Luminosity Law L/Lsun = %f. \n", masslumoption, lum);
            std::printf("Surface Temperature(R,L(M)) = %f degrees Kelvin.\n", surfacetemp[0]);
        } else {
            std::printf("M/Msun = %f.\n", bcmratiobest[0]);
            std::printf("ENTER Lobserved/Lsun: ");
            bclratio[0] = readnumber();
            std::printf("L_observed/Lsun = %f. \n", bclratio[0]);
            std::printf("ENTER Surface temperature: ");
            surfacetemp[0] = readnumber();
            double temp = surfacetemp[0];
            bcrratio[0] = std::sqrt(bclratio[0]) * (5770 / temp) * (5770 / temp);
            std::printf("Surface Temperature = %f degrees Kelvin.\n", temp);
            std::printf("L_observed/Lsun = %f. \n", bclratio[0]);
            std::printf("Trial M/Msun = %f, R/Rsun(L_observed,Teff) = %f.\n", bcmratiobest[0], bcrratio[0]);
            std::printf("ENTER 1 to continue with values above: ");
            readint();
        }
        double savedradius = bcrratio[0];

        std::printf("ENTER 1 to examine or modify the chemistry: ");
        readint();
        elements();

        readpmenu();
        showmodel();
        std::printf("ENTER Star_Name, no spaces, < 50 chars: ");
        readtoken();
        size_t n = value.copy(sp[0].starname, sizeof sp[0].starname - 1);
        sp[0].starname[n] = '\0';

        readpmenu();
        showmodel();
        std::printf("StarName: %s.\n", sp[0].starname);
        std::printf("Solar distance is 1.581395349e-5 LY.\n");
        std::printf("ENTER the model distance in Light-Years: ");
        lightyears[0] = readnumber();

        readpmenu();
        showmodel();
        double savedlum = bclratio[0];
        std::printf("StarName = %s, Distance = %f LY.\n", sp[0].starname, lightyears[0]);

        std::printf("Class codes   :   1->I,Ia,supergiants, 2->II,bright giants\n");
        std::printf("3->III, giants,   4->IV, subgiants,    5->V, ZAMS Main Seq.\n");
        std::printf("6->VI, subdwarfs, 7->VII,white dwarfs, 8->V,dwarf, or unknown.\n");
        std::printf("ENTER preliminary classification code 1-8, or 0 to abort: ");
        int classcode = readint();
        if (classcode == 0)
            return;

        std::printf("\nTOLVANE\n");
        mrlmodeler = 1;
        msmodels = 1;
        showmodel();
        std::printf("StarName = %s, Distance = %f LY.\n", sp[0].starname, lightyears[0]);

        // The run-start reset clears L, M and R; the modeler's values come back after it.
        initspectable();
        initpolytrope();
        starform[0] = s;
        std::printf("n=3, gamma=4/3 polytrope, H-depleted core: Main Sequence assumed.\n");
        double temp = surfacetemp[0];
        sp[0].surftemp = temp;
        sp[0].equiv = 1;
        setspectype(temp, 0);
        bclratio[0] = savedlum;
        bcmratiobest[0] = savedmass;
        bcrratio[0] = savedradius;

        // Flux relative to the Sun seen from 1 AU, then the magnitude scale
        // from the Sun's -26.74, corrected from the Sun's colour to the star's.
        double dist = lightyears[0];
        double f = 1.496e11 / (9.46e15 * dist); // 1 AU over the distance in m
        double q = (f * savedlum) * f;
        double vi = -26.74 - elemlog(q) / (0.4 * elemlog(10.0));
        visualmag[0] = vi + (bolometric(elemlog10(5770.0)) - bolometric(elemlog10(temp)));
        std::printf("At %e LY, m_vis = %f, ", dist, visualmag[0]);
        std::printf("Spectral type %c%d.\n", sp[0].spectcode, static_cast<int>(sp[0].spectnumber));

        processmsmodels();
        if (reportms() == 1)
            std::printf("Report=pelor.txt,PELOR directory. ");
        std::printf("ENTER 0->menu,1->MR Modeler:");
        more = readint();
    }
}
