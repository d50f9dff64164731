// Micro-benchmarks of a model run: the beta scan, the nuclear integration,
// and the derivation with the report for a Sun-like star of each structure.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "model/model.h"
#include "report/report.h"
#include "shell/shell.h"
#include "state/state.h"
#include "tables/tables.h"

namespace {

// A Sun-like star as the dialogue leaves it: 5770 K at 1 AU, m = -26.74.
void sunlike(int structure)
{
    initspectable();
    initpolytrope();
    msmodels = 1;
    mrlmodeler = 0;
    lightyears[0] = 1.581395349e-5;
    visualmag[0] = -26.74;
    surfacetemp[0] = sp[0].surftemp = 5770.0;
    sp[0].equiv = 1;
    setspectype(5770.0, 0);
    snprintf(sp[0].starname, sizeof sp[0].starname, "Sun");
    starform[0] = structure;
    abuncode[0] = 5;
    chemx[0] = 0.5976;
    chemy[0] = 0.3825;
    chemz[0] = 0.0199;
    chemmu[0] = 1 / (2 * chemx[0] + 0.75 * chemy[0] + 0.5 * chemz[0]);
    real_xcno[0] = x[6] + x[7];
}

void BM_findbeta(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(findbeta(0.003));
}
BENCHMARK(BM_findbeta);

void BM_nuclearluminosity(benchmark::State& state)
{
    sunlike(static_cast<int>(state.range(0)));
    processmsmodels();
    for (auto _ : state) {
        nuclearluminosity(0);
        benchmark::DoNotOptimize(totalluminosity2);
    }
}
BENCHMARK(BM_nuclearluminosity)->Arg(0)->Arg(1);

void BM_derivation_and_report(benchmark::State& state)
{
    for (auto _ : state) {
        sunlike(static_cast<int>(state.range(0)));
        processmsmodels();
        reportms();
    }
}
BENCHMARK(BM_derivation_and_report)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    // The derivation prints its account and the report writes pelor.txt:
    // keep both out of the way in a scratch folder.
    char dir[] = "/tmp/pelor-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0)
        return 1;
    // The benchmark's own table goes to the original standard output.
    int keep = dup(1);
    if (keep < 0 || std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    std::ofstream results("/dev/fd/" + std::to_string(keep));
    startabundances(false);
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&results);
    reporter.SetErrorStream(&results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::remove("pelor.txt");
    rmdir(dir);
    return 0;
}
