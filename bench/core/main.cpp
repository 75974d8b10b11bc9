/*
 * Passes the three benchmark groups to the shared runner, returning its result.
 */
#include "core_benchmarks.h"

#include <benchmark_main.h>

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv,
                         { registerLoadBenchmarks, registerSaveBenchmarks, registerTableBenchmarks });
}
