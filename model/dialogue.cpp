// The model dialogue of menu entry 2: asks for the observations of one star
// (distance, name, structure, magnitude, temperature or spectral type and
// class, chemistry), prints the input summary, then derives and reports it.
#include <cstdio>

#include "console/input.h"
#include "report/report.h"
#include "state/state.h"
#include "tables/tables.h"
#include "model/model.h"

// Sets sub when a subtype is one of the whole numbers 0 to 10, which print
// without decimals.
static bool wholesubtype(double number, int& sub)
{
    for (sub = 0; sub <= 10; sub++)
        if (number == sub)
            return true;
    return false;
}

static void introduction(int i)
{
    std::printf("\nMAIN SEQUENCE BATCH MODELING VARIABLE INPUT for 1 star.\n");
    std::printf("The output report file pelor.txt is in same directory as PELOR.\n");
    std::printf("Model=%d. PELOR computes just one model per run. Enter:\n", i);
    std::printf("  The distance [or parallax].\n");
    std::printf("  The name of the star as one word.\n");
    std::printf("  The structural assumptions under test.\n");
    std::printf("   [n=3.0 standard, n=1.5, or n=3.5 polytrope.]\n");
    std::printf("  The visual magnitude m,\n");
    std::printf("  The spectral type [or surface temperature],\n");
    std::printf("  The stellar chemistry or Schwarzschild default.\n");
}

// ---- Distance: four units, each stored as light years ----

static void distancelightyears(int i)
{
    double ly = 0.0;
    int okflag = 0;
    while (okflag == 0) {
        std::printf("Enter floating-point distance in light-years: ");
        ly = readnumber();
        if (ly > 0)
            okflag = 1;
        else
            std::printf("ly = %s is an illegal value. Try again.\n", value.c_str());
    }
    lightyears[i] = ly;
    std::printf("\nEntered %e light-years,\n", ly);
    double pc = ly / 3.26; // light years per parsec
    std::printf("          %e parsecs,\n", pc);
    double dmeters = ly * scale;
    std::printf("          %e meters,\n", dmeters);
    std::printf("          %e AU,\n", dmeters / 149600000000.0);
    // 1 AU seen from the star, in radians, then degrees and arc-seconds
    double parallax = au / (ly * scale);
    parallax = parallax * 57.295827908797776;
    parallax = parallax * 60;
    parallax = parallax * 60;
    std::printf("          %e arc-seconds of parallax for model=%d.\n", parallax, i);
}

static void distanceparsecs(int i)
{
    std::printf("Enter floating-point distance in parsecs: ");
    double pc = readnumber();
    std::printf("\nEntered %e parsecs.\n", pc);
    double ly = 3.26 * pc;
    lightyears[i] = ly;
    std::printf("        %e light-years,\n", ly);
    double dmeters = scale * ly;
    std::printf("        %e meters,\n", dmeters);
    std::printf("          %e AU,\n", dmeters / 149600000000.0);
    double parallax = au / (ly * scale) * 57.295827908797776 * 60 * 60;
    std::printf("        %e arc-seconds of parallax for model=%d.\n", parallax, i);
}

static void distanceparallax(int i)
{
    double parallax = 0.0;
    int okflag = 0;
    while (okflag == 0) {
        std::printf("Enter floating-point parallax in arc-seconds: ");
        parallax = readnumber();
        if (parallax > 0)
            okflag = 1;
        else
            std::printf("parallax = %s is an illegal value. Try again.\n", value.c_str());
    }
    std::printf("\nEntered %e arc-seconds.\n", parallax);
    // arc-seconds to degrees to radians
    parallax = parallax / 3600;
    parallax = parallax * 0.017453277777777776;
    double dmeters = au / parallax;
    std::printf("        %e meters,\n", dmeters);
    std::printf("          %e AU,\n", dmeters / 149600000000.0);
    double ly = dmeters / scale;
    lightyears[i] = ly;
    std::printf("        %e light-years,\n", ly);
    double pc = ly / 3.26;
    std::printf("        %e parsecs for model=%d.\n", pc, i);
}

static void distanceau(int i)
{
    double astrounits = 0.0;
    int okflag = 0;
    while (okflag == 0) {
        std::printf("Enter floating-point distance in Earth-Sun orbit radii AU: ");
        astrounits = readnumber();
        if (astrounits > 0)
            okflag = 1;
        else
            std::printf("AU = %s is an illegal value. Try again.\n", value.c_str());
    }
    std::printf("\nEntered %e AU.\n", astrounits);
    double dmeters = astrounits * au;
    double parallax = au / dmeters;
    parallax = parallax * 57.295827908797776;
    parallax = parallax * 3600;
    std::printf("        %e meters,\n", dmeters);
    double ly = dmeters / scale;
    lightyears[i] = ly;
    std::printf("        %e light-years,\n", ly);
    double pc = ly / 3.26;
    std::printf("        %e parsecs for model=%d.\n", pc, i);
    std::printf("        %e arc-seconds of parallax.\n", parallax);
}

static void distanceentry(int i)
{
    int select = 0;
    int okflag = 0;
    while (okflag == 0) {
        std::printf("\nDISTANCE ENTRY - model=%d.\n", i);
        std::printf("Enter 1 to enter distance in light-years,\n");
        std::printf("      2 to enter distance in parsecs,\n");
        std::printf("      3 to enter distance as parallax in arc-seconds,\n");
        std::printf("      4 to enter distance in Earth-Sun orbit radii AU: ");
        select = readint();
        std::printf("\nEntered %s.\n", value.c_str());
        if (select >= 1 && select <= 4)
            okflag = 1;
        else
            std::printf("Entry out of range. Try again.\n");
    }
    switch (select) {
    case 1: distancelightyears(i); break;
    case 2: distanceparsecs(i); break;
    case 3: distanceparallax(i); break;
    default: distanceau(i); break;
    }
}

// ---- Name, structure, magnitude ----

static void nameentry(int i)
{
    std::printf("\nSTAR NAME ENTRY - Including notes, ray & declination, ect.\n");
    std::printf("NO SPACES. Use underscores instead, as in Sirius_CMa.\n");
    std::printf("Enter star name < 50 chars: ");
    readtoken();
    size_t n = value.copy(sp[i].starname, sizeof sp[i].starname - 1);
    sp[i].starname[n] = '\0';
    std::printf("Entered starname = %s.\n", sp[i].starname);
}

static void structureentry(int i)
{
    int okflag = 0;
    while (okflag == 0) {
        std::printf("\nSTRUCTURAL ASSUMPTIONS - POLYTROPIC STARS. Enter 1 or 0.\n");
        std::printf("Enter 0 n=3 Eddington Standard Model Star Structural Assumptions,\n");
        std::printf("        [n=3, gamma=4/3 polytrope.][brigher than 1, physical.]\n");
        std::printf("        [Central density = 54.1825 x avg_density.]\n");
        std::printf("        This is the best assumption for small stars like the Sun,\n");
        std::printf("        including both gas & radiation pressure for sizable stars,\n");
        std::printf("        & modeling hydrostatic equilibrium. As Main Sequence stars\n");
        std::printf("        age, their H-burning cores change their molecular weight\n");
        std::printf("        in the T > 10**7 K core until hydrogen is exhausted and the\n");
        std::printf("        core collapses, igniting the next fuel or spawning a white\n");
        std::printf("        dwarf or a red giant with a highly degenerate He core.\n");
        std::printf("        Note convective mixing little modifies mu(r) stability.\n");
        std::printf("        By calculating the mass of the H-burning core & normalizing\n");
        std::printf("        L_nuclear/L_star to unity by adjusting X(H), we can\n");
        std::printf("        compute the mass of hydrogen burned since star formation,\n");
        std::printf("        calculate the energy released, and divide by the luminosity\n");
        std::printf("        to estimate the age of Main Sequence stars. These n=3 \n");
        std::printf("        polytrope models may also well-approximate new stars during\n");
        std::printf("        their Helmholtz-Kelvin contraction to the Main Sequence,\n");
        std::printf("        although the mass-luminosity law may not then apply.\n");
        std::printf("      1 n=1.5, gamma=5/3 polytrope [dimmer than 0, physical.] \n");
        std::printf("        This is the best assumption for radiationless gas objects.\n");
        std::printf("        [Central concentration of matter and brightness increase with n.\n");
        std::printf("        [Central density = 5.99071 x avg_density.]: ");
        int starbrand = readint();
        std::printf("\nEntered %d.\n", starbrand);
        if (starbrand == 0 || starbrand == 1) {
            starform[i] = starbrand;
            okflag = 1;
        } else {
            std::printf("Error: Re-enter the structural assumptions, 0-1.\n");
        }
    }
}

static void magnitudeentry(int i)
{
    std::printf("\nVISUAL MAGNITUDE ENTRY - model=%d. -26.74 is Sun at 1 AU,5770 K.\n", i);
    std::printf("                                  -1.42 is Sirus_A, 8.7 LY, A1.\n");
    std::printf("                                  8.65 for Sirus_B, 8.7 LY, A5.\n");
    std::printf("Enter floating-point visual magnitude m : ");
    double vm = readnumber();
    std::printf("Entered visual magnitude = %e.\n\n", vm);
    visualmag[i] = vm;
}

// ---- Surface temperature or spectral type and class ----

static void temperatureentry(int i)
{
    std::printf("The solar surface temperature is 5770.0 deg. Kelvin.\n");
    std::printf("The surface temperature of Sirius is 10,265 deg. Kelvin.\n");
    std::printf("Use 1900.0 < T < 50000.0 K for the Main Sequence.\n\n");
    std::printf("Enter the floating-point surface temperature in degrees K: ");
    double tempsurf = readnumber();
    std::printf("Entered %e degrees Kelvin.\n", tempsurf);
    if (tempsurf > 50000.0 || tempsurf < 1900.0)
        std::printf("WARNING: Entered %e deg Kelvin NOT in 1900 < T < 50000.\n", tempsurf);
    surfacetemp[i] = tempsurf;
    sp[i].surftemp = tempsurf;
    sp[i].equiv = 1;
    setspectype(tempsurf, i);
    int gk;
    if (wholesubtype(sp[i].spectnumber, gk))
        std::printf("Equivilant to temp of spectral type %c%d V.\n\n", sp[i].spectcode, gk);
    else
        std::printf("Equivilant to temp of spectral type %c%2.1f V.\n\n", sp[i].spectcode,
                    sp[i].spectnumber);
}

static char letterentry(int i)
{
    char spect = ' ';
    int okflag = 0;
    while (okflag == 0) {
        std::printf("OBAFGKM Spectral types like O3 V [regular] or O3 III [giant] accepted.\n");
        std::printf("Exotic types: W parallels O, R parallels K, N parallels M\n");
        std::printf("              S parallels M.\n");
        std::printf("For calibration only, type V specifies the Sun at 5770 deg K.\n");
        std::printf("V-type calibration entries ignore the following digit.\n");
        std::printf("Enter single-char code value for spectral type O,B,A,F,G,K or M:");
        readtoken();
        spect = value[0];
        switch (spect) {
        case 'o': spect = 'O'; break;
        case 'b': spect = 'B'; break;
        case 'a': spect = 'A'; break;
        case 'f': spect = 'F'; break;
        case 'g': spect = 'G'; break;
        case 'k': spect = 'K'; break;
        case 'm': spect = 'M'; break;
        case 'v': spect = 'V'; break;
        default: break;
        }
        std::printf("\nInitial spectral type = %c.\n", spect);
        switch (spect) {
        // clang-format off
        case 'O': case 'B': case 'A': case 'F': case 'G': case 'K': case 'M': case 'V':
            // clang-format on
            sp[i].spectcode = spect;
            okflag = 1;
            break;
        default:
            std::printf("Spectral type not defined in PELOR. Use OBAFGKM.\n");
            std::printf("Exotic types: W parallels O, R parallels K, N parallels M\n");
            std::printf("S parallels M.\n");
            std::printf("V used for the Sun in calibration checks only.\n");
            break;
        }
    }
    return spect;
}

static double subtypeentry(int i, char spect)
{
    double dspectnum = 0.0;
    int okflag = 0;
    while (okflag == 0) {
        std::printf("Enter floating-point value for the type [3.0 for A3, ect.]: ");
        dspectnum = readnumber();
        std::printf("\nEntered %2.1f.\n", dspectnum);
        if (dspectnum >= 0.0 && dspectnum <= 10.0) {
            sp[i].spectnumber = dspectnum;
            okflag = 1;
        } else {
            std::printf("Number must be in the range 0.0 through 10.0.\n");
        }
    }
    int gk;
    if (wholesubtype(dspectnum, gk))
        std::printf("\nNow spectral type = %c%d.\n", spect, gk);
    else
        std::printf("\nNow spectral type %c%2.1f.\n", spect, dspectnum);
    return dspectnum;
}

// Returns the class code of the answer: 3 I, 8 II, 1 III, 4 IV, 5 ZAMS V,
// 6 VI, 7 VII, 2 V.
static int classentry(int i)
{
    int spectclass = 0;
    while (spectclass == 0) {
        std::printf("\nCLASSIFICATION - model=%d. These are just used as tags\n", i);
        std::printf("by PELOR, except that giants [III] cause surface temp\n");
        std::printf("to be selected diferently than for dwarf [V], the default.\n");
        std::printf("Enter 1 for supergiants Ia, Ib, I.\n");
        std::printf("      2 for bright giants II.\n");
        std::printf("      3 for giants III.\n");
        std::printf("      4 for subgiants IV.\n");
        std::printf("      5 for ZAMS V zero-age main sequence.\n");
        std::printf("      6 for subdwarfs VI.\n");
        std::printf("      7 for white dwarfs VII.\n");
        std::printf("      8 for regular [dwarf V] class or if class is unknown: ");
        int xspectclass = readint();
        if (xspectclass < 1 || xspectclass > 8) {
            std::printf("\n Domain Error: Spectral class must be 1-8 above.\n");
            continue;
        }
        int gk;
        if (wholesubtype(sp[i].spectnumber, gk))
            std::printf("\nNow spectral type = %c%d", sp[i].spectcode, gk);
        else
            std::printf("\nNow spectral type = %c%2.1f", sp[i].spectcode, sp[i].spectnumber);
        switch (xspectclass) {
        // clang-format off
        case 1: std::printf(" I, supergiant.\n"); spectclass = 3; break;
        case 2: std::printf(" II, bright giant.\n"); spectclass = 8; break;
        case 3: std::printf(" III, giant.\n"); spectclass = 1; break;
        case 4: std::printf(" IV subgiant.\n"); spectclass = 4; break;
        case 5: std::printf(" ZAMS V, zero-age main seq.\n"); spectclass = 5; break;
        case 6: std::printf(" VI, subdwarf.\n"); spectclass = 6; break;
        case 7: std::printf(" VII, whitedwarf\n"); spectclass = 7; break;
        default: std::printf(" V, dwarf or regular.\n"); spectclass = 2; break;
        }
        // clang-format on
    }
    return spectclass;
}

static void spectraltypeentry(int i)
{
    char spect = letterentry(i);
    double dspectnum = subtypeentry(i, spect);
    int spectclass = classentry(i);
    sp[i].classification = spectclass;
    sp[i].equiv = 0;
    sp[i].surftemp = templookup2(spect, dspectnum, spectclass);
    surfacetemp[i] = sp[i].surftemp;
    if (sp[i].surftemp == 0) {
        // the giant layer has no temperature for this type
        std::printf("This temp undefined for giants [III]. Use default [2 for V].\n");
        sp[i].surftemp = templookup2(spect, dspectnum, 2);
        surfacetemp[i] = sp[i].surftemp;
    }
    std::printf("Surface_temp[spectype] of star = %e Kelvin.\n", sp[i].surftemp);
}

static void typeortemperature(int i)
{
    std::printf("SURFACE TEMPERATURE OR SPECTRAL TYPE ENTRY model %d\n", i);
    std::printf("Enter 1 to enter the surface temp T_surface in degrees K, or\n");
    std::printf("      2 to enter the spectral type specifying T_surface: ");
    int select = readint();
    std::printf("Entered %d.\n\n", select);
    if (select == 1)
        temperatureentry(i);
    else
        spectraltypeentry(i);
}

// ---- Chemistry ----

// Mean molecular weight of a fully ionised gas of the model's X, Y, Z.
static void setmu(int i)
{
    chemmu[i] = 1 / (2 * chemx[i] + 0.75 * chemy[i] + 0.5 * chemz[i]);
}

static void tablechemistry(int i, double xh, double yhe, double zhvy)
{
    chemx[i] = xh;
    chemy[i] = yhe;
    chemz[i] = zhvy;
    setmu(i);
    real_xcno[i] = x[6] + x[7];
}

static void customchemistry(int i)
{
    double xx = 0.0;
    int okflag = 0;
    while (okflag == 0) {
        std::printf("Enter 0 < X < 1.0 abundance by weight of hydrogen, X: ");
        xx = readnumber();
        chemx[i] = xx;
        std::printf("\nEntered X = %f.\n", xx);
        if (xx >= 0 && xx <= 1.0)
            okflag = 1;
        else
            std::printf("Domain error: X must be <= 1.0.\n");
    }
    okflag = 0;
    while (okflag == 0) {
        std::printf("Enter 0.0 < Y < %f abundance by weight of helium, Y: ", 1 - xx);
        double yy = readnumber();
        chemy[i] = yy;
        std::printf("Heavy element abundance Z = 1.0 - X - Y = %f.\n", 1 - xx - yy);
        chemz[i] = 1 - xx - yy;
        setmu(i);
        if (chemz[i] >= 0 && chemz[i] <= 1.0)
            okflag = 1;
        else
            std::printf("Domain error: must have 0 <= 1.0 - X - Y <= 1.0.\n");
    }
    okflag = 0;
    while (okflag == 0) {
        std::printf("Enter CNO abundance, typically 0.0089087 < Z = %f : ", chemz[i]);
        real_xcno[i] = readnumber();
        if (real_xcno[i] <= chemz[i])
            okflag = 1;
        else
            std::printf("CNO abunduance %f > Z = %f, so try again.\n", real_xcno[i], chemz[i]);
    }
}

// Returns the option as entered. Outside 1 to 6 the composition in force is
// kept; before any composition has been set the question is asked again.
static int chemistryentry(int i)
{
    int select = 0;
    int okflag = 0;
    while (okflag == 0) {
        std::printf("\nMOLECULAR WEIGHT & CHEMISTRY ENTRY - model=%d.\n", i);
        std::printf("        X_CN = x[6]+x[7] = C+N for the carbon cycle.\n");
        std::printf("Enter 1 for Schwarzschild 1950s chemistry, X=0.75,Y=0.23,Z=0.02,\n");
        std::printf("        for Old Pop I [galactic disk] stars. X_CN = x[6]+x[7].\n");
        std::printf("      2 for Varnel's helium-rich chemistry, X = 0.63,Y=0.35,Z=0.02.\n");
        std::printf("      3 to specify a custom X,Y,Z abundance scheme.\n");
        std::printf("        Note that Schwarzschild gives heavy element abundances as\n");
        std::printf("        Population      Abundance Z of Heavy Elements\n");
        std::printf("         Young Pop.I         0.04   galactic disk\n");
        std::printf("         Intermed. Pop.I     0.03   galactic disk\n");
        std::printf("         Old Pop.I           0.02   galactic disk, includes Sun.\n");
        std::printf("         Mild Pop.II         0.01   galactic halo\n");
        std::printf("         Extreme Pop.II      0.003  galactic halo. \n");
        std::printf("       4 X=0.61, Y=.37, Z=.02. An experimental chemistry.\n");
        std::printf("       5 Clayton-Aller-1961 Population I: X=0.5976,Y=.3825,Z=.0199\n");
        std::printf("       6 Specify X(H),Y(He),Z(hvy) entirely from the 29-element\n");
        std::printf("         table of elements in parts by weight: ");
        select = readint();
        std::printf("\nEntered %d.\n", select);
        okflag = 1;
        switch (select) {
        case 1: tablechemistry(i, 0.75, 0.23, 0.02); break;
        case 2: tablechemistry(i, 0.63, 0.35, 0.02); break;
        case 3: customchemistry(i); break;
        case 4: tablechemistry(i, 0.61, 0.37, 0.02); break;
        case 5: tablechemistry(i, 0.5976, 0.3825, 0.0199); break;
        case 6: elements(); break;
        default:
            if (chemmu[i] == 0) {
                std::printf("Chemistry option must be 1-6. Try again.\n");
                okflag = 0;
            }
            break;
        }
    }
    return select;
}

// ---- Summary and hand-over ----

static void inputsummary(int i, int option)
{
    std::printf("\n\nINPUT VARIABLES - model=%d, starname = %s.\n", i, sp[i].starname);
    std::printf("Distance = %e LY, visual magnitude = %f\n", lightyears[i], visualmag[i]);
    if (sp[i].equiv == 1)
        std::printf("Temp same as for ");
    int gk;
    if (wholesubtype(sp[i].spectnumber, gk))
        std::printf("Spectral type %c%d", sp[i].spectcode, gk);
    else
        std::printf("Spectral type %c%2.1f", sp[i].spectcode, sp[i].spectnumber);
    switch (sp[i].classification) {
    case 3: std::printf(" I [supergiant].\n"); break;
    case 8: std::printf(" II [bright giant].\n"); break;
    case 1: std::printf(" III [giant].\n"); break;
    case 4: std::printf(" IV [subgiant].\n"); break;
    case 5: std::printf(" ZAMS V [zero-age main sequence.\n"); break;
    case 6: std::printf(" VI [subdwarfs].\n"); break;
    case 7: std::printf(" VII [white dwarf].\n"); break;
    default: std::printf(" V [dwarf, regular].\n"); break;
    }
    std::printf("Surface temperature = %e degrees Kelvin.\n", sp[i].surftemp);
    std::printf("Model=%d chemistry:", i);
    abuncode[i] = option;
    switch (option) {
    case 1: std::printf(" Schwarzschild abundances for population I:\n"); break;
    case 2: std::printf(" Varnel's helium-rich abundances for population I:\n"); break;
    case 3: std::printf(" User-specified abundances:\n"); break;
    case 4: std::printf(" Mu-varied initial abundances:\n"); break;
    default: break;
    }
    std::printf("X = %f, Y = %f, Z = %f, mu = %f.\n", chemx[i], chemy[i], chemz[i], chemmu[i]);
}

void mainseq()
{
    initspectable();
    initpolytrope();
    msmodels = 0;
    int i = 0; // the one model of the run
    introduction(i);
    distanceentry(i);
    nameentry(i);
    structureentry(i);
    magnitudeentry(i);
    typeortemperature(i);
    int option = chemistryentry(i);
    inputsummary(i, option);
    ilast = i;
    msmodels = ilast + 1;
    std::printf("\nStellar model entered.\n");
    if (msmodels != 0) {
        processmsmodels();
        if (reportms() == 1)
            std::printf("Report file=pelor.txt in PELOR directory. ");
    }
    std::printf("Enter 1 for new run:");
    readtoken();
}
