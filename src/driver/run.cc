// Program run (placeholder).
#include "driver/driver.h"

int GetHp(RunContext&, char*, char*, std::FILE*) { return 0; }
int SkipComment(RunContext&, std::FILE*) { return EOF; }
int HpRead(RunContext&, char*) { return 0; }
int HpGl(RunContext&, const char*, char*) { return 0; }
int KorvidMain(RunContext&, int, char**) { return 0; }
void SplitPath(std::string&, std::string&, std::string&, std::string&) {}
