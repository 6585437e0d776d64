// The plain-name rule of the sandbox, shared by IF, GI and GR.
#include "context/run_context.h"

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos;
}
