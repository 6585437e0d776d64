// korvid_numcheck [VALUES_PER_CONVERSION [SEED]]: compares the number formatter
// with snprintf for every conversion korvid writes (default 10,000,000 values
// each). Prints one line per run; exit status 1 on any difference.
#include <cstdio>
#include <cstdlib>

#include "render/num_format_check.h"

int main(int argc, char** argv) {
  const unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000ULL;
  const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1ULL;
  const num_check::Result r = num_check::CheckAll(count, seed);
  std::printf("numcheck: %llu conversions, %llu values, %llu mismatches%s%s\n",
              static_cast<unsigned long long>(num_check::Conversions().size()),
              static_cast<unsigned long long>(r.checked),
              static_cast<unsigned long long>(r.mismatches), r.first.empty() ? "" : "; first: ",
              r.first.c_str());
  return r.mismatches == 0 ? 0 : 1;
}
