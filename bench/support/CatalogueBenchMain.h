#pragma once
// The main of the catalogue benchmarks: a Qt application under the Russian locale the
// program sorts and formats by, then every registered benchmark.
int RunCatalogueBenchmarks(int argc, char** argv);
